#pragma once
// The duck shoot. Ducks glide across two lanes of a fairground stand, bobbing; a tap above
// the firing line throws the tomato in the hand in a short arc to the tapped point. A tomato
// that meets a duck splashes on it and the duck flips over and falls, sometimes dropping a
// coin that flies to the counter; one that meets nothing splashes where it lands. A new tomato
// slides into the hand after every throw. The counter is the wallet ("coin"), saved per coin.
// No score of its own and no end: the child leaves through the home button.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class AudioSource;
class GameObject;
class TextDisplay;
class Transform;
class TypeRegistry;
}  // namespace engine
class AnimateGameObject;
class ObjectPooling;
class TouchHandler;

namespace MgPetDuck {

class GameControllerDuckShootPixel : public engine::Behaviour {
public:
    /// Pool tag of the duck template.
    static constexpr const char* DUCK_KEY = "duck";
    /// Settings key of the wallet and pool tag of the coin pickup.
    static constexpr const char* COIN_KEY = "coin";

    // Scene data
    /// The coin icon beside the counter; it pulses on each coin.
    engine::Ref<engine::Transform> CoinIMG;
    engine::Ref<engine::TextDisplay> textCoins;
    /// The fixed set of splash marks, each with a TomatoSplash.
    std::vector<engine::Ref<engine::GameObject>> SplashEffectsPooling;
    /// Decoration tweens, played while the game is active.
    std::vector<engine::Ref<AnimateGameObject>> AnimatedObjects;
    engine::Ref<engine::Transform> AnimatedClouds;
    /// The x the clouds drift to.
    engine::Ref<engine::Transform> PosAnimClouds;
    engine::ClipPtr Throwing;
    engine::ClipPtr GetTomatoclip;
    /// Throw, new tomato, quack and fall; its pitch changes per use.
    engine::Ref<engine::AudioSource> duckSound;
    /// The splash, with its own clip.
    engine::Ref<engine::AudioSource> splashSound;
    engine::ClipPtr duckClip;
    engine::ClipPtr fallingDuck;
    engine::ClipPtr WinSound;
    /// The tomatoes (at least two): the hand alternates between them.
    std::vector<engine::Ref<engine::GameObject>> tomatosObjects;
    /// Where a new tomato appears before it slides into the hand.
    engine::Ref<engine::Transform> tomatoPosition;
    /// Left and right edge of the flight path (x only).
    engine::Ref<engine::Transform> x1, x2;
    /// The heights of the two lanes (y only).
    engine::Ref<engine::Transform> y1, y2;
    /// The firing line: only taps above its y throw.
    engine::Ref<engine::Transform> limitY;
    /// Their children are destroyed by Exit.
    engine::Ref<engine::Transform> tomatoParent, particlesParent;

    // Run-time state
    engine::Ref<TouchHandler> touchHandler;
    /// The tomato in the hand (or in the air).
    engine::Ref<engine::GameObject> currentTomato;
    bool CanThrow = true;
    /// The wallet balance shown on the counter.
    int CurrentCoins = 0;
    engine::Ref<ObjectPooling> pooling;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    /// Starts the game (0.1 s after the controller is created).
    void Init();
    /// Brings a new tomato into the hand; touches are off while it slides in.
    void getTomato();
    /// The first splash mark not in use, in array order; none when all are fading.
    [[nodiscard]] engine::GameObject* GetSplashEffect() const;
    /// A coin reached the counter: one more in the wallet, saved at once.
    void GetCoin();
    /// Plays the win jingle.
    void Win();
    /// Stops the game and clears the stand.
    void Exit();

    /// A touch began (world units): throws the tomato when above the firing line and allowed.
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition);
    void onTouchMoved(int touchFingerId, engine::Vec2 touchPosition);
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition);

    engine::Sequence generateDucks();
    engine::Sequence WinAnim();

private:
    void ShowCoins();
    /// The tomato met no duck: it splashes where it landed.
    void TomatoLanded(engine::GameObject* tomato);
    engine::Tween cloudTween_;
};

void registerDuckShootController(engine::TypeRegistry& registry);

}  // namespace MgPetDuck
