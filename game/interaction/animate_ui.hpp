#pragma once
// A canned movement of a UI element, set up from scene data: it enters from (or leaves
// towards) a screen edge, oscillates, rotates or scales. A non-repeating one that has finished
// plays again each time the element is shown again.
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/tween.hpp"

class AnimateUI : public engine::Behaviour {
public:
    enum class TypeAnimation { Entrance = 0, Transition = 1, Rotation = 2, Scale = 3 };
    enum class EntranceDirection { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    enum class EntranceOrientation { In = 0, Out = 1 };
    enum class OrientationType { X = 0, Y = 1 };

    // Scene data (the same meanings as AnimateGameObject's)
    TypeAnimation typeAnimation = TypeAnimation::Entrance;
    engine::Ease ease = engine::kDefaultEase;
    float duration = 0;
    float delay = 0;
    bool playInit = false;
    bool repeat = false;
    bool infinite = false;
    int loops = 2;
    engine::LoopType loopType = engine::LoopType::Restart;
    bool invertedInit = false;
    EntranceDirection entranceDirection = EntranceDirection::Top;
    /// In: from off screen to the resting place; Out: from the resting place off screen.
    EntranceOrientation entranceOrientation = EntranceOrientation::In;
    OrientationType transitionOrientation = OrientationType::X;
    float transitionRange = 0;
    /// Mirror the element at each turn of the oscillation.
    bool transitionBackEffect = false;
    float scale = 1.5f;
    float rotationRange = 0;
    engine::RotateMode rotateMode = engine::RotateMode::Fast;

    AnimateUI() = default;
    /// A copy keeps the settings; it builds its own tween when it first runs.
    AnimateUI(const AnimateUI& o);

    void start() override;
    void onEnable() override;

    /// Resumes the tween, keeps it after it completes, and restarts it (delay included).
    void play();
    /// Pauses the tween.
    void stop();

    [[nodiscard]] const engine::Tween& currentTween() const { return tweener; }
    [[nodiscard]] bool willRunAgain() const { return runAgain; }

private:
    friend void registerAnimateUI(engine::TypeRegistry& registry);
    void initAnimation();
    void setCofig(engine::Tween& t);
    void transitionContinuation();
    /// Mirrors the element about y (X oscillation) or x (Y oscillation) when asked to.
    void invertSprite();
    [[nodiscard]] float axisValue() const;
    engine::Tween moveAlongAxis(float to, float seconds);
    [[nodiscard]] float sign() const { return invertedInit ? -1.f : 1.f; }

    engine::Tween tweener;
    /// The first half of a Transition (not the current tween), so a rebuild can stop it.
    engine::Tween halfMove_;
    /// Finished once: rebuilt when the element becomes active again.
    bool runAgain = false;
    bool hasRun_ = false;
};

void registerAnimateUI(engine::TypeRegistry& registry);

ENGINE_ENUM_NAMES(AnimateUI::TypeAnimation, {"Entrance", AnimateUI::TypeAnimation::Entrance},
                  {"Transition", AnimateUI::TypeAnimation::Transition}, {"Rotation", AnimateUI::TypeAnimation::Rotation},
                  {"Scale", AnimateUI::TypeAnimation::Scale});
ENGINE_ENUM_NAMES(AnimateUI::EntranceDirection, {"Top", AnimateUI::EntranceDirection::Top},
                  {"Right", AnimateUI::EntranceDirection::Right}, {"Bottom", AnimateUI::EntranceDirection::Bottom},
                  {"Left", AnimateUI::EntranceDirection::Left});
ENGINE_ENUM_NAMES(AnimateUI::EntranceOrientation, {"In", AnimateUI::EntranceOrientation::In},
                  {"Out", AnimateUI::EntranceOrientation::Out});
ENGINE_ENUM_NAMES(AnimateUI::OrientationType, {"X", AnimateUI::OrientationType::X}, {"Y", AnimateUI::OrientationType::Y});
