#pragma once
// The princess climber. Each tap makes the princess jump while a new block pops in under her
// feet, so she climbs one block per tap; only the last three blocks stay. The sky behind her
// changes kind as she rises, chickens run across at a block's height and coins float in her way.
// A chicken knocks her off: she falls, the screen fades to white and the climb starts again
// from the bottom. Coins go straight into the wallet ("coin") the moment they are collected.
#include <vector>
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "game/interaction/touch_handler_interface.hpp"

namespace engine {
class GameObject;
class SpriteRenderer;
class TextDisplay;
class Transform;
class TypeRegistry;
}  // namespace engine
class ObjectPooling;

namespace MgPrincessClimber {
class Princess;
}

class GameControllerPrincessClimber : public TouchHandlerInterface {
public:
    /// Height of one block: the tower grows by this much per placement.
    static constexpr float DistanceRocks = 2.85f;
    /// The princess's resting height relative to the next block position.
    static constexpr float PrincessOffset = -1.44f;
    /// Height of one sky piece.
    static constexpr float SkyOffset = 14.34f;
    /// Seconds a tap made during a placement stays remembered.
    static constexpr float TIME_CHECKBUFFER = 0.25f;
    /// Sky pieces per sky kind.
    static constexpr float countRepiteBG = 4.0f;
    static constexpr const char* SKY = "sky";
    static constexpr const char* CHIKEN = "chiken";
    static constexpr const char* COIN = "coin";
    static constexpr const char* PLACEBLOCK = "placeblock";
    static constexpr const char* JUMP = "jump";

    struct PrincessAnimations {
        static constexpr const char* IDLE = "idle";
        static constexpr const char* JUMP = "jump";
        static constexpr const char* CRAFTING = "idle";
        static constexpr const char* HURT = "hit";
        static constexpr const char* HAPPY = "happy";
    };

    // Scene data
    engine::Ref<engine::Transform> InitalPos;
    engine::Ref<engine::Transform> SkyInitalPos;
    engine::Ref<engine::Transform> ChikenSpawnPos;
    engine::Ref<engine::Transform> ChicekTarget;
    engine::Ref<engine::Transform> SpawnCoinPos;
    engine::Ref<MgPrincessClimber::Princess> Princess;
    float DurationChicken = 6;
    engine::Ref<engine::SpriteRenderer> spriteFade;
    engine::Ref<engine::TextDisplay> textCoins;

    // Run-time state
    /// Placed blocks, oldest first.
    std::vector<engine::Ref<engine::GameObject>> Blocks;
    /// Placed sky pieces, oldest first.
    std::vector<engine::Ref<engine::GameObject>> Skies;
    engine::Ref<ObjectPooling> pool;
    /// Where the next block goes.
    engine::Vec3 CurrentPosition{0, 0, 0};
    /// The princess's position when the controller was created.
    engine::Vec3 InitalPosPrincess{0, 0, 0};
    /// Kind of the next block, 0 or 1.
    int Counter = 0;
    /// Blocks placed since the last reset.
    int cycles = 0;
    /// Kind of the next sky piece, 0 to 7.
    int skyCount = 0;
    /// Sky pieces placed since the last reset.
    int skyCycle = 0;
    /// The wallet balance shown on the counter.
    int countCoins = 0;
    /// No placement is running.
    bool CanPlace = true;
    /// A tap arrived during a placement and is still fresh.
    bool CanBuffer = false;

    /// Takes the pool and the wallet, and registers with the global dispatcher at once (the
    /// first run registers a second time, so every touch arrives twice).
    void awake() override;
    /// Back to full speed, the buffered tap forgotten, one registration removed.
    void onDisable() override;

    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    void ontouchStationary(int, engine::Vec2) override {}
    void onTouchMoved(int, engine::Vec2) override {}
    void onTouchEnded(int, engine::Vec2) override {}
    void onTouchPressed(int, engine::Vec2) override {}

    /// A tap: starts a placement, or remembers the tap for 0.25 s while one is running.
    void PlaceBlock();
    /// A coin reached the princess: one more in the wallet, saved at once.
    void GetCoin();
    /// The end of a fall: fade to white, back to the bottom, fade back.
    void ResetGame();

    engine::Sequence PlacingBlock();
    engine::Sequence FadingScreen();

private:
    void ResetBuffer() { CanBuffer = false; }
    void PlaceSky();
    void ShowCoins();
};

namespace MgPrincessClimber {
void registerClimberController(engine::TypeRegistry& registry);
}
