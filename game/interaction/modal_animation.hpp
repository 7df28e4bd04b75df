#pragma once
// A panel that slides in from a screen edge when it is shown and out towards an edge when it
// is hidden (hide() is wired to UI buttons), then deactivates itself. Each showing after the
// first slides in again.
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/tween.hpp"

class ModalAnimation : public engine::Behaviour {
public:
    enum class AnimationDirection { Top = 0, Right = 1, Bottom = 2, Left = 3 };

    // Scene data
    /// Seconds before the entrance slide (the sound is not delayed).
    float delay = 0;
    engine::Ease enterEase = engine::kDefaultEase;
    AnimationDirection enterDirection = AnimationDirection::Top;
    float enterDuration = 0;
    /// Played when the panel slides in; may be empty.
    engine::ClipPtr enterSound;
    AnimationDirection exitDirection = AnimationDirection::Top;
    float exitDuration = 0;
    engine::ClipPtr exitSound;
    /// Fired when the exit slide has ended, just before the panel deactivates.
    engine::ActionList onCompleteExit;

    ModalAnimation() = default;
    /// A copy keeps the settings; it finds its resting place and sound sources when it first runs.
    ModalAnimation(const ModalAnimation& o);

    void start() override;
    void onEnable() override;

    /// Slides the panel out from where it is now, then deactivates it at its resting place.
    void hide();

    [[nodiscard]] const engine::Tween& currentTween() const { return tweener; }
    [[nodiscard]] engine::Vec2 restingPosition() const { return transformPositionOrigin; }

private:
    friend void registerModalAnimation(engine::TypeRegistry& registry);
    void show();
    /// A sound source on the panel for `clip` that does not play by itself (none without a clip).
    engine::Ref<engine::AudioSource> addSound(const engine::ClipPtr& clip);

    engine::Ref<engine::AudioSource> enterAudio;
    engine::Ref<engine::AudioSource> exitAudio;
    engine::Tween tweener;
    bool runAgain = false;
    /// The panel's resting world position (x, y).
    engine::Vec2 transformPositionOrigin{0, 0};
    bool hasRun_ = false;
};

void registerModalAnimation(engine::TypeRegistry& registry);

ENGINE_ENUM_NAMES(ModalAnimation::AnimationDirection, {"Top", ModalAnimation::AnimationDirection::Top},
                  {"Right", ModalAnimation::AnimationDirection::Right},
                  {"Bottom", ModalAnimation::AnimationDirection::Bottom},
                  {"Left", ModalAnimation::AnimationDirection::Left});
