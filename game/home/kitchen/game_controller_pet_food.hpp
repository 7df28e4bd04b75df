#pragma once
// The kitchen room's controller: gives a new installation its first food, slides the food stands
// of the kitchen's carousel (one stand in the middle at full size, its neighbours shrunk away at
// the sides), lets a stand's refresh be called from the food shop, and holds what the stands
// and portions need: the pool of portions, the pet and where its mouth is.
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class ObjectPooling;
class Pet;

/// The kinds of food; a member's name is the settings key of its stock and the pool tag of its
/// portions.
enum class FoodType { meat = 0, chicken = 1, cookie = 2, cake = 3 };

ENGINE_ENUM_NAMES(FoodType, {"meat", FoodType::meat}, {"chicken", FoodType::chicken}, {"cookie", FoodType::cookie},
                  {"cake", FoodType::cake});

class GameControllerPetFood : public engine::Behaviour {
public:
    /// A stand's refresh, as OnupdateFoods holds it.
    using updateFoods = engine::Callback<>;

    struct GameAudios {
        static constexpr const char* TOUCH = "touch";
        static constexpr const char* THROW = "throw";
        static constexpr const char* BITE = "bite";
        static constexpr const char* EATING = "eating";
    };
    /// Settings key: 1 (or missing) until the kitchen has given the starting stock, then 0.
    static constexpr const char* FirtsTime = "first";
    /// Portions of meat and of cake a new installation starts with.
    static constexpr int START_STOCK = 5;
    /// Seconds a slide takes (the incoming stand of a right slide arrives in 0.25 s).
    static constexpr float SLIDE_TIME = 0.3f;
    /// Seconds an arrow pressed during a slide is remembered.
    static constexpr float BUFFER_TIME = 0.15f;

    /// The kitchen of the current home scene (empty once it is destroyed).
    static engine::Ref<GameControllerPetFood> instance;

    // Scene data
    /// Carousel slots: left neighbour, centre, right neighbour and the two off-screen slots.
    engine::Ref<engine::Transform> leftPosition;
    engine::Ref<engine::Transform> centerPosition;
    engine::Ref<engine::Transform> rightPosition;
    engine::Ref<engine::Transform> leftHidePosition;
    engine::Ref<engine::Transform> rightHidePosition;
    /// Parent of the food stands in carousel order: child 0 in the centre, child 1 to its right,
    /// the last child to its left; the others wait hidden.
    engine::Ref<engine::Transform> iconsParent;
    /// The pet that eats (found by its tag "NPC" when the scene leaves it unset).
    engine::Ref<Pet> pet;
    /// Where thrown food lands.
    engine::Ref<engine::Transform> MouthPos;
    /// When true, every creation gives the starting stock again.
    bool isTest = false;

    // Run-time state
    /// The stands' refresh operations.
    engine::EventList<> OnupdateFoods;
    /// False while the carousel slides or a portion is held.
    bool canMoveIcons = false;
    /// The pool on the kitchen's own object: the portions, tagged by FoodType name.
    engine::Ref<ObjectPooling> pool;
    /// A right or left move asked for while the carousel was busy.
    bool DerBuffer = false;
    bool IzqBuffer = false;

    void awake() override;
    void onDestroy() override;

    /// Slides the stands to the left: the right neighbour comes to the centre.
    void moveIconsLeft();
    /// Slides the stands to the right: the left neighbour comes to the centre.
    void moveIconsRight();
    /// The pet's eating reaction.
    void Eat();
    /// Opens the home's fridge panel (the fridge in the kitchen is a world button).
    void OpenFridge();
    /// The pet (the scene's, or the one found by its tag on first use); null when there is none.
    Pet* thePet();

private:
    friend void registerGameControllerPetFood(engine::TypeRegistry&);
    void Init();
    void EndLeft();
    void EndRight();
    void ResetBuffer();
    /// Remembers a move asked for while busy, for BUFFER_TIME.
    void Buffer(bool left);
    /// Runs a remembered move (left first) and forgets both.
    void RunBuffered();
    /// Child `i` of iconsParent, or null.
    [[nodiscard]] engine::Transform* Stand(int i) const;
    [[nodiscard]] int StandCount() const;
};

void registerGameControllerPetFood(engine::TypeRegistry& registry);
