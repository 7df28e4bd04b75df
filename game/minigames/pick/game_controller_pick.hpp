#pragma once
// Rock picking. Every tap anywhere swings the pickaxe at the rock; each hit cracks it a little
// more and after its number of hits it breaks and a new rock grows in its place. One rock in
// three holds gems and throws out three coins when it breaks; they fly to the coin counter,
// which is the wallet itself ("coin", saved at once). A second counter shows the rocks broken
// in this visit. Taps during a swing are kept for 0.25 s and become the next swing. No end.
//
// The controller registers with the global dispatcher when it is created and, like every
// receiver, once more when it first runs: each tap reaches it twice, so a tap on a ready
// pickaxe gives two hits 0.2 s apart (the second is the first's buffered tap).
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/sequence/sequence.hpp"
#include "engine/tween/easing.hpp"
#include "game/interaction/touch_handler_interface.hpp"

namespace engine {
class SkeletonAnimation;
class TextDisplay;
class TypeRegistry;
}  // namespace engine
class ObjectPooling;

namespace MgPetPick {
class Rock;
}

class GameControllerPick : public TouchHandlerInterface {
public:
    struct PickAnimations {
        static constexpr const char* IDLE = "idle-stay";
        static constexpr const char* PICKING = "idle-picking";
    };
    struct GameAudios {
        static constexpr const char* PICK = "pick";
        static constexpr const char* PLOP = "plop";
        static constexpr const char* APPEAR = "appear";
        static constexpr const char* BREAK = "break";
        static constexpr const char* DESTROY = "destroy";
    };
    static constexpr const char* COIN_KEY = "coin";
    /// How long a tap during a swing is remembered.
    static constexpr float BUFFER_TIME = 0.25f;
    /// How long one swing keeps the pickaxe busy.
    static constexpr float SWING_TIME = 0.2f;

    /// The running controller; rocks and coins reach it through this.
    static engine::Ref<GameControllerPick> instance;

    // Scene data
    /// The skeleton that swings the pickaxe.
    engine::Ref<engine::SkeletonAnimation> Pick;
    /// Rocks broken in this visit.
    engine::Ref<engine::TextDisplay> textCounter;
    /// The wallet.
    engine::Ref<engine::TextDisplay> textCountCoins;

    // Run-time state
    bool CanPick = false;
    bool BufferInput = false;
    engine::SequenceHandle corutinePicking;
    engine::Ref<ObjectPooling> pool;
    engine::Ref<MgPetPick::Rock> currentRock;
    int rockBreaks = 0;
    int coinsCount = 0;
    bool hasGems = false;

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    void ontouchStationary(int, engine::Vec2) override {}
    void onTouchMoved(int, engine::Vec2) override {}
    void onTouchEnded(int, engine::Vec2) override {}
    void onTouchPressed(int, engine::Vec2) override {}

    /// A swing now, or a tap kept for the next one while a swing runs.
    void DoPick();
    /// Clears the current rock and grows a new one after `wait` seconds.
    void GetNewRock(float wait);
    /// Counts the broken rock and throws out its gems' coins.
    void breakRock();
    /// Three coins thrown out at `position`.
    void SpawnCoins(engine::Vec3 position);
    /// A coin reached the counter: one more in the wallet, saved at once.
    void GetCoin();
    /// Forgets a buffered tap.
    void ResetBufferr();

    engine::Sequence PickingAnim();
    engine::Sequence SpawningNewRock(float wait);

private:
    void setAnimation(const char* name);
    void vibrate(int ms);
    /// Pulses the transform of a counter text: up to 1.2, then back to 1.
    void pulse(engine::TextDisplay* text, engine::Ease ease, float back);
    bool extraRegistration_ = false;  // the registration made when created, besides the base's
};

namespace MgPetPick {
void registerPickController(engine::TypeRegistry& registry);
}
