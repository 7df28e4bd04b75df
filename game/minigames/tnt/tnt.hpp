#pragma once
// The TNT: it swings along the top of the pit with its fuse burning; a tap drops it, and the
// first thing it touches sets it off. The blast removes the blocks around it, scorches those a
// little further out, sometimes throws coins, clears rows that are nearly empty and moves the
// rest up, then the TNT swings again. Falling out of the pit brings it back without a blast.
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AudioSource;
class GameObject;
class ParticleSystem;
class Rigidbody2D;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace TntGame {

class Tnt : public engine::Behaviour {
public:
    static constexpr const char* TNT_TAG = "NPC";
    static constexpr const char* LIMIT_TAG = "Player";
    static constexpr float EXPLOSION_RANGE = 3.0f;
    /// Blocks this far from the blast point are scorched.
    static constexpr float SCORCH_RANGE = 5.0f;
    /// The height of a row, which the upward move assumes.
    static constexpr float ROW_HEIGHT = 2.517f;

    // Scene data
    /// Its x is the right end of the swing; the left end is -x.
    engine::Ref<engine::Transform> xLimit;
    engine::Ref<engine::Transform> rowsParent;
    /// Swing speed, units per second.
    float velocity = 4;
    /// The scorched look of a block.
    std::string spriteBlackDirt;
    /// Not used by the logic.
    engine::Ref<engine::GameObject> touch;
    engine::Ref<engine::ParticleSystem> particleWick;
    engine::Ref<engine::ParticleSystem> particleExplosion;

    // Run-time state
    engine::Ref<engine::AudioSource> audioSource;
    engine::Vec2 startPosition{0, 0};
    engine::Ref<engine::Rigidbody2D> rb;
    /// Swinging: a drop is possible.
    bool canMove = false;
    /// Swing direction: true moves towards +x.
    bool moveToLeft = false;
    int finishRowsCount = 0;
    /// From the first contact until the TNT swings again.
    bool isOnAnimation = false;

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider2D& other) override;
    void onCollisionEnter(engine::Collision2D& collision) override;

    /// The player's drop: only while swinging.
    void DropTnt();
    /// Back to the start of the swing after falling out of the pit.
    void RestartTnt();

private:
    engine::Sequence Explosion();
    /// Rotation, gravity, sleep, position and scale of a TNT ready to swing.
    void resetBody();
    /// Fuse particles and fuse sound on again.
    void lightFuse();
    /// The point the blast is measured from: child 0, or the TNT itself without one.
    [[nodiscard]] engine::Vec3 blastPoint() const;
};

void registerTnt(engine::TypeRegistry& registry);

}  // namespace TntGame
