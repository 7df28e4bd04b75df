#pragma once
// A canned movement of a world object, set up from scene data: it oscillates along x or y,
// rotates, or scales, through one tween built when it first runs. Coins and minigame
// decorations Play and Pause it.
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/tween.hpp"

class AnimateGameObject : public engine::Behaviour {
public:
    enum class TypeAnimation { Transition = 0, Rotation = 1, Scale = 2 };
    enum class OrientationType { X = 0, Y = 1 };

    // Scene data
    TypeAnimation typeAnimation = TypeAnimation::Transition;
    engine::Ease ease = engine::kDefaultEase;
    /// Seconds of one full movement.
    float duration = 0;
    /// Start delay, used when above 0.
    float delay = 0;
    bool repeat = false;
    /// When false the tween is made paused (a Transition still makes its first half-move).
    bool playInit = true;
    /// With repeat: loop forever.
    bool infinite = false;
    /// With repeat and not infinite.
    int loops = 2;
    /// Transition on the local position instead of the world position.
    bool localAnimation = false;
    engine::LoopType loopType = engine::LoopType::Restart;
    /// Start the oscillation or rotation in the negative direction.
    bool invertedInit = false;
    /// Full travel of the oscillation.
    float transitionRange = 0;
    OrientationType transitionOrientation = OrientationType::X;
    /// Target uniform scale of Scale.
    float scale = 1.5f;
    /// Degrees of Rotation.
    float rotationRange = 0;
    engine::RotateMode rotateMode = engine::RotateMode::Fast;

    AnimateGameObject() = default;
    /// A copy keeps the settings; it builds its own tween when it first runs.
    AnimateGameObject(const AnimateGameObject& o);

    void start() override;

    /// Resumes the tween, keeps it after it completes, and restarts it (delay included).
    void Play();
    /// Pauses the tween.
    void Pause();

    /// The current tween (empty during a Transition's first half-move).
    [[nodiscard]] const engine::Tween& currentTween() const { return tweener; }

private:
    friend void registerAnimateGameObject(engine::TypeRegistry& registry);
    /// Easing, loops, delay, id and the initial pause of a new tween.
    void setCofig(engine::Tween& t);
    /// The second part of a Transition: the swing over the full range, configured.
    void transitionContinuation();
    /// Tweens the oscillation axis (world or local) to `to`.
    engine::Tween moveAlongAxis(float to, float seconds);
    [[nodiscard]] float axisValue() const;
    [[nodiscard]] float sign() const { return invertedInit ? -1.f : 1.f; }

    engine::Tween tweener;
};

void registerAnimateGameObject(engine::TypeRegistry& registry);

ENGINE_ENUM_NAMES(AnimateGameObject::TypeAnimation, {"Transition", AnimateGameObject::TypeAnimation::Transition},
                  {"Rotation", AnimateGameObject::TypeAnimation::Rotation},
                  {"Scale", AnimateGameObject::TypeAnimation::Scale});
ENGINE_ENUM_NAMES(AnimateGameObject::OrientationType, {"X", AnimateGameObject::OrientationType::X},
                  {"Y", AnimateGameObject::OrientationType::Y});
