#pragma once
// A particle effect drawn as atlas sprites: bursts and a rate over an emission cycle, particles
// with a random lifetime, speed, size, rotation and colour, moved by gravity and shaded by size and
// colour over their life. Simulated in lateUpdate (after the frame's moves, so emission starts
// where the object ended up). Random draws come from a generator seeded from the World's random
// when the component wakes, so runs repeat exactly and every copy of a template differs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/random.hpp"
#include "engine/render/drawable.hpp"

namespace engine {

class TextureCache;
class TypeRegistry;
struct SpriteFrame;

/// Where new particles start, in the object's space.
enum class ParticleShape { Point, Circle, Box };
/// Local: particles move with the object. World: once emitted they stay behind when it moves.
enum class ParticleSpace { Local, World };
/// What happens when a played system has no particles left and emits no more.
enum class ParticleStopAction { None, Deactivate };

/// `count` particles at once, `time` seconds into each emission cycle.
struct ParticleBurst {
    float time = 0.f;
    int count = 1;
    friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

class ParticleSystem : public Drawable {
public:
    // ---- emission
    /// Atlas name of the particles' sprite; "" draws plain white squares of one unit.
    std::string sprite = "fx/sparkle";
    /// Seconds of one emission cycle.
    float duration = 1.f;
    /// Start a new cycle when one ends; otherwise emission stops after `duration`.
    bool looping = false;
    /// Play each time the object becomes active (pooled effects play when taken out).
    bool playOnAwake = true;
    /// Particles a second while emitting.
    float rate = 0.f;
    std::vector<ParticleBurst> bursts;
    /// Emission pauses while this many particles are alive.
    int maxParticles = 100;
    /// The most particles data may ask for, at once or in one burst: enough for any effect,
    /// and far from what would exhaust memory.
    static constexpr int kMostParticles = 10000;

    // ---- a particle at birth; ranges are (min, max), drawn uniformly
    Vec2 lifetime{1.f, 1.f};      ///< seconds
    Vec2 startSpeed{1.f, 1.f};    ///< world units a second (object units in local space)
    Vec2 startSize{1.f, 1.f};     ///< multiplies the sprite's own size
    Vec2 startRotation{0.f, 0.f}; ///< degrees, counter-clockwise
    Vec2 rotationSpeed{0.f, 0.f}; ///< degrees a second
    /// Each particle takes a random colour between these two.
    Color startColor = Color::white();
    Color startColor2 = Color::white();

    // ---- over the particle's life
    /// World units per second squared, in world space (also in local simulation).
    Vec2 gravity{0.f, 0.f};
    /// Size multipliers spread evenly from birth to death, linearly between (empty = 1).
    std::vector<float> sizeOverLife;
    /// Colour multipliers spread evenly from birth to death (empty = white).
    std::vector<Color> colorOverLife;

    // ---- shape and space
    ParticleShape shape = ParticleShape::Point;
    float radius = 0.5f;       ///< Circle: particles start anywhere inside it
    Vec2 boxSize{1.f, 1.f};    ///< Box: particles start anywhere inside it, centred on the object
    float angle = 90.f;        ///< direction of travel, degrees (0 right, 90 up), in the object's space
    float spread = 360.f;      ///< width of the fan of directions around `angle`, degrees
    ParticleSpace simulationSpace = ParticleSpace::Local;
    ParticleStopAction stopAction = ParticleStopAction::None;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& o);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    /// Starts a new emission cycle from its beginning (bursts fire again); particles alive go on.
    void play();
    /// Stops emitting; particles alive finish their lives.
    void stop();
    /// Removes every particle at once (emission goes on if playing).
    void clear();
    /// Emits `count` particles now, playing or not.
    void emit(int count);
    /// Advances the effect by `dt` seconds (lateUpdate does this with the frame's game time).
    void simulate(float dt);

    /// From play() until stop(), or until a non-looping cycle has ended and its last particle died.
    [[nodiscard]] bool isPlaying() const { return playing_; }
    /// Whether it is still emitting.
    [[nodiscard]] bool isEmitting() const { return emitting_; }
    /// Emitting, or particles alive.
    [[nodiscard]] bool isAlive() const { return emitting_ || !particles_.empty(); }
    [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }

    /// A particle as simulated (position in the simulation space).
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age;
        float lifetime;
        float size;
        float rotation;
        float spin;
        Color color;
    };
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }

    [[nodiscard]] Bounds bounds() const override;
    void draw(RenderContext& context) override;

private:
    void spawn(const Mat4& toWorld);
    void finish();
    [[nodiscard]] const SpriteFrame* frame(TextureCache& cache) const;
    [[nodiscard]] Vec2 spriteSize() const;

    Random random_;
    std::vector<Particle> particles_;
    std::vector<unsigned char> burstFired_;
    float cycleTime_ = 0.f;
    float rateCarry_ = 0.f;
    bool playing_ = false;
    bool emitting_ = false;
    bool wasAlive_ = false;

    mutable const SpriteFrame* frame_ = nullptr;
    mutable std::string frameName_;
    mutable const TextureCache* frameFrom_ = nullptr;
    mutable std::uint64_t frameGeneration_ = 0;
};

void registerParticleSystem(TypeRegistry& registry);

}  // namespace engine
