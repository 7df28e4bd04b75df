#pragma once
// Whack-a-unicorn. Waves of one to five unicorns rise from distinct holes; a tap stuns one and
// sometimes throws a coin that flies to the counter. The counter is the wallet itself ("coin"):
// each coin collected adds one and is saved at once, and every multiple of five makes the
// unicorns stay up a little shorter. No score, no end: a new wave starts when the last
// unicorn of the previous one is gone.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/interaction/object_pooling.hpp"

namespace engine {
class AudioSource;
class TextDisplay;
class Transform;
class TypeRegistry;
}  // namespace engine
class TouchHandler;

namespace MgPetWhack {

/// The pool of unicorns, pop-up effects and coins; nothing beyond ObjectPooling.
class UnicornWhackPool : public ObjectPooling {};

class GameControllerWhackamoleUnicorn : public engine::Behaviour {
public:
    static constexpr int TIMES_FOR_INCREASE_VEL = 5;
    static constexpr float MAXVEL = 1.25f;
    static constexpr const char* COIN_KEY = "coin";

    // Scene data
    std::string unicornTag = "unicorn";
    std::string particleTag = "popup";
    engine::Ref<engine::TextDisplay> scoreText;
    engine::Ref<engine::Transform> unicornParent;
    engine::Ref<engine::Transform> background;
    std::vector<engine::Ref<engine::Transform>> positions;
    engine::Ref<engine::AudioSource> audioSourceMain;
    engine::ClipPtr audioClipPoint;
    std::vector<engine::Ref<engine::Transform>> AnimatedBackrgound;
    engine::Ref<engine::Transform> backgroundTarget;

    // Run-time state
    /// The wallet balance shown on the counter.
    int score = 0;
    engine::Ref<TouchHandler> touchHandler;
    /// The shuffled hole order of the current wave.
    std::vector<int> randomOrder;
    /// A wave starts at the next frame step.
    bool generate = false;
    /// How long a new unicorn stays up.
    float secs = 4;
    /// A speed-up is pending.
    bool changeValue = false;
    engine::Ref<UnicornWhackPool> pooling;

    void awake() override;
    void update() override;

    /// A coin reached the counter: one more in the wallet, saved at once.
    void GetCoin();
    /// A touch began at a world point: stuns the unicorn there, maybe throws a coin.
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition);
    /// How many unicorns are up (active and tagged "Player" under unicornParent).
    [[nodiscard]] int UnicornsUp() const;

    engine::Sequence SpawnUniconrs();

private:
    void ShowScore();
    void ScrollBackground();
};

void registerWhackController(engine::TypeRegistry& registry);

}  // namespace MgPetWhack
