#pragma once
// Feedback for touchable objects: components that sit next to a TouchGameObject and hook its
// two code callbacks (the last one to first run owns them). TGOScaleAnimation pulses the scale;
// TGOInteractuable mixes scale, move, wobble, sound, particles, vibration and animator triggers.
#include <string>
#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/animator.hpp"

namespace engine {
class TypeRegistry;
}
class TouchGameObject;

class TGOScaleAnimation : public engine::Behaviour {
public:
    /// The uniform scale to pulse to.
    float scale = 1.2f;
    engine::Ref<engine::AudioSource> audioSource;

    void start() override;
    void touchBegan(int finger, engine::Vec2 position);
    void toucEnded(int finger, engine::Vec2 position);

private:
    friend void registerTouchFeedback(engine::TypeRegistry&);
    engine::Vec3 originalScale{1, 1, 1};
    engine::Ref<TouchGameObject> touchGameObject;
};

class TGOInteractuable : public engine::Behaviour {
public:
    static constexpr const char* TRIGGER_ANIM = "enter";

    /// true: the effect grows on touch and returns on release; false: it plays out on touch.
    bool AnimOnTouchEnd = false;
    bool canScale = false;
    float scale = 1.2f;
    bool canMove = false;
    engine::Vec3 move{0, 0, 0};
    bool canRotate = false;
    float angleRot = 10;
    bool hasAnimator = false;
    std::vector<engine::Ref<engine::Animator>> anim;
    bool canVibrate = false;
    int vibrateTime = 30;
    /// Base duration of the effects, seconds.
    float time = 0.5f;
    /// Minimum game time between two accepted touches.
    float timeTouch = 0.2f;
    engine::Ref<engine::AudioSource> audioSource;
    /// 0 = leave the source's pitch (and play a tag at its normal pitch).
    float pitch = 0;
    std::string tagAudio;
    bool particlePos = false;
    engine::Ref<engine::ParticleSystem> particle;

    void start() override;
    void touchBegan(int finger, engine::Vec2 position);
    void TouchEnd(int finger, engine::Vec2 position);

private:
    friend void registerTouchFeedback(engine::TypeRegistry&);
    /// Three rotation tweens about z, one after the other: +angleRot, -angleRot, back to rest.
    void wobble();
    void rotateZ(float degrees);

    engine::Vec3 originalScale{1, 1, 1};
    float originalRotation = 0;
    engine::Vec3 originalPosition{0, 0, 0};
    float timeElpse = 0;
    engine::Ref<TouchGameObject> touchGameObject;
};

void registerTouchFeedback(engine::TypeRegistry& registry);
