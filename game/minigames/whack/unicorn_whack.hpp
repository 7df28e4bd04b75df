#pragma once
// One unicorn of whack-a-unicorn: it rises out of its hole, stays up for the wave's time and
// sinks back into the pool; a tap stuns it ("smashed") and it sinks a second later.
#include "engine/audio/audio_clip.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AudioSource;
class Collider2D;
class ParticleSystem;
class SkeletonAnimation;
class TypeRegistry;
}  // namespace engine

namespace MgPetWhack {

class UnicornWhack : public engine::Behaviour {
public:
    struct UnicornAnimations {
        static constexpr const char* UNICORNIDLE = "idle";
        static constexpr const char* UNICORDIZZY = "smashed";
    };
    /// How far a unicorn rises out of its hole.
    static constexpr float RISE = 2.7f;

    /// Stay-up time given by the wave.
    float secsToWait = 4;
    /// The hole's position; the unicorn sinks back to its y.
    engine::Vec3 originPos{0, 0, 0};
    /// Played when the unicorn is stunned (template data).
    engine::ClipPtr audioClipDizzy;
    /// Plays the rising sound (template data).
    engine::Ref<engine::AudioSource> audioSourcePipe;
    /// Played on a tap, when set (template data).
    engine::Ref<engine::ParticleSystem> particlesHit;
    // The unicorn's own parts, taken on its first run (or when first needed).
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::Collider2D> collider2D;
    engine::Ref<engine::SkeletonAnimation> skeletonAnimationUnicorn;

    /// Shows the unicorn unless a wave already did.
    void start() override;
    /// Shows the unicorn: it rises and starts its stay-up countdown.
    void initUnicorn();
    /// Stuns the unicorn: a "hit" sound, then "smashed" and sinking a second later.
    void hitUnicorn();

    engine::Sequence hideUnicorn(float s);
    engine::Sequence hittedUnicorn();

private:
    void takeParts();
    void setAnimation(const char* name);
    void setColliderOn(bool on);
    bool shown_ = false;  // initUnicorn ran at least once (a wave shows it before its first run)
};

void registerUnicornWhack(engine::TypeRegistry& registry);

}  // namespace MgPetWhack
