#pragma once
// The meteorite dodge's dinosaur. It walks while a finger asks it to, stops at the side walls,
// and when a meteorite lands on it: the game freezes for a tenth of a second of real time, the
// screen flashes red, the dinosaur is squashed, blinks while stunned and is then immune for 2 s.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AudioSource;
class Collider2D;
class GameObject;
class ParticleSystem;
class SkeletonAnimation;
class SpriteRenderer;
class TypeRegistry;
}  // namespace engine
class GameControllerPetMeteorite;

class Dino : public engine::Behaviour {
public:
    struct PetAnimations {
        static constexpr const char* idle = "idle";
        static constexpr const char* walking = "walking";
        static constexpr const char* flattened = "flattened";
    };

    // Scene data
    /// The skeleton; its object is switched on when the dinosaur first runs.
    engine::Ref<engine::SkeletonAnimation> spineDino;
    engine::Ref<engine::ParticleSystem> particleDust;
    engine::Ref<engine::ParticleSystem> hitParticles;
    std::vector<engine::ClipPtr> ClipsHurt;
    engine::Ref<engine::AudioSource> audioDino;
    engine::ClipPtr FootSteepClip;
    engine::ClipPtr HitSound;
    engine::ClipPtr FaintSound;
    engine::ClipPtr InmunidadSound;
    /// Walking speed, units per second.
    float speed = 5.f;

    // Given by the controller
    engine::Ref<engine::SpriteRenderer> FeedbackRedSprite;
    engine::Ref<engine::ParticleSystem> explosionParticles;
    engine::Ref<GameControllerPetMeteorite> gc;

    // Run-time state
    /// A finger asks the dinosaur to walk.
    bool canMove = false;
    /// The direction asked for: true = right.
    bool goRight = false;
    engine::Ref<engine::Collider2D> Col;
    /// It may walk left (false while it touches the left wall).
    bool left = true;
    /// It may walk right (false while it touches the right wall).
    bool right = true;
    /// The walking animation was started for the current walk.
    bool moving = false;
    /// False while stunned.
    bool alive = true;
    /// False while stunned or immune.
    bool CanGetDMG = true;
    /// The dust loop runs.
    bool checkingDust = false;

    void start() override;
    void update() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider2D& other) override;
    void onTriggerExit(engine::Collider2D& other) override;

    /// One walking step in the asked direction, unless a wall is in the way.
    void moveDino();
    /// Sets a looping animation on track 0 ("walking" plays faster and kicks up dust).
    void setAnimation(const char* animation);

    engine::Sequence CheckDust();
    engine::Sequence HitStopTime(engine::Ref<engine::GameObject> meteorite);
    engine::Sequence blinkDino();
    engine::Sequence Inmunidad();

private:
    void setOpacity(float a);
    void setTint(float r, float g, float b);
    void hit(engine::GameObject& meteorite);
    /// The skeleton object's vertical scale before any squash.
    float restScaleY_ = 1.f;
    /// This dinosaur's hit froze game time and has not let it go yet.
    bool frozeTime_ = false;
};

void registerDino(engine::TypeRegistry& registry);
