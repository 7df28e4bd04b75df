#pragma once
// Meteorite dodge. A dinosaur walks left and right along the ground while meteorites fall; a
// finger on the left or right half of the screen walks it that way. A growing shadow shows
// where each meteorite lands. Coins fall too, bounce and lie on the ground for 3 s; the
// dinosaur picks them up by touching them, and each one is saved in the wallet at once. No
// lives, no score of its own and no end: the game runs until the player goes home.
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class AudioSource;
class GameObject;
class ParticleSystem;
class SpriteRenderer;
class TextDisplay;
class Transform;
class TypeRegistry;
}  // namespace engine
class AnimateGameObject;
class Dino;
class Meteorite;
class ObjectPooling;
class TouchHandler;

class GameControllerPetMeteorite : public engine::Behaviour {
public:
    enum class Orientation { Landscape = 0, Portrait = 1 };

    /// The running controller; the falling coins reach it through this.
    static engine::Ref<GameControllerPetMeteorite> instance;
    /// Settings key of the wallet and pool tag of the coin pickup.
    static constexpr const char* COIN_KEY = "coin";

    // Scene data
    Orientation orientation = Orientation::Landscape;
    engine::Ref<engine::TextDisplay> textCountCoins;
    /// The fixed set of landing shadows.
    std::vector<engine::Ref<engine::GameObject>> ShadowsPooling;
    /// The ground line: shadows are placed at its y.
    engine::Ref<engine::Transform> ShadowPosY;
    engine::Ref<engine::ParticleSystem> PoofParticle;
    /// The meteorite pool; grows when every one is falling.
    std::vector<engine::Ref<Meteorite>> Meteorites;
    /// Decoration tweens, played when the game starts.
    std::vector<engine::Ref<AnimateGameObject>> AnimatedObjects;
    /// Full-screen red flash, clear except during a hit.
    engine::Ref<engine::SpriteRenderer> FeddbackRed;
    engine::Ref<Dino> dino;
    /// The meteorite template.
    engine::Ref<engine::GameObject> meteorite;
    engine::Ref<engine::Transform> meteoriteParent;
    /// Spawn bound: things fall at an x in [x of point, -(x of point)].
    engine::Ref<engine::Transform> point;
    engine::Ref<engine::ParticleSystem> explosionParticles;
    engine::Ref<engine::AudioSource> explosion;
    engine::Ref<engine::AudioSource> poofSound;
    float MaxSpawnTime = 2.f;
    float MinSpawnTime = 1.f;

    // Run-time state
    engine::Ref<TouchHandler> touchHandler;
    engine::Ref<Dino> currentDino;
    /// The wallet balance shown on the counter.
    int coinsCount = 0;
    /// The game has been started.
    bool Playing = false;
    engine::Ref<ObjectPooling> pool;

    void start() override;
    void onDestroy() override;

    /// Starts the game once; later calls do nothing.
    void Init();
    /// A coin was picked up: one more in the wallet, saved at once.
    void GetCoin();
    /// Drops one coin from the pool at a point.
    void SpawnCoins(engine::Vec3 position);

    engine::Sequence generateMeteorites();
    engine::Sequence GenerateCoins();

private:
    /// Began, moved and stationary touches: walk towards the half of the screen touched.
    void touchDirection(int touchFingerId, engine::Vec2 touchPosition);
    /// A lifted finger stops the dinosaur.
    void touchRelease(int touchFingerId, engine::Vec2 touchPosition);
    void showCoins();
    /// An x in the spawn range.
    float spawnX();
};

void registerMeteoriteController(engine::TypeRegistry& registry);

ENGINE_ENUM_NAMES(GameControllerPetMeteorite::Orientation,
                  {"Landscape", GameControllerPetMeteorite::Orientation::Landscape},
                  {"Portrait", GameControllerPetMeteorite::Orientation::Portrait});
