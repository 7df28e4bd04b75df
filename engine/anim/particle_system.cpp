/*
 * Simulates and draws a sprite particle effect. play() arms emission, and lateUpdate() advances
 * the effect through simulate(), which ages and moves the living particles before spawn() adds new
 * ones from the bursts and the steady rate. Particles are stored in the object's space or in world
 * space according to simulationSpace, and simulate(), spawn(), bounds() and draw() have to agree
 * on which. After the step lateUpdate() compares the alive state with that of the frame before, to
 * call finish() when the effect ends.
 */
#include "engine/anim/particle_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"

ENGINE_ENUM_NAMES(engine::ParticleShape, {"Point", engine::ParticleShape::Point},
                  {"Circle", engine::ParticleShape::Circle}, {"Box", engine::ParticleShape::Box});
ENGINE_ENUM_NAMES(engine::ParticleSpace, {"Local", engine::ParticleSpace::Local},
                  {"World", engine::ParticleSpace::World});
ENGINE_ENUM_NAMES(engine::ParticleStopAction, {"None", engine::ParticleStopAction::None},
                  {"Deactivate", engine::ParticleStopAction::Deactivate});

namespace engine {

/// A burst in scene data: {"time": 0, "count": 12}.
template <>
struct FieldTraits<ParticleBurst> {
    static constexpr bool supported = true;
    static std::string kind() { return "burst"; }
    static Json toJson(const ParticleBurst& b) { return Json{{"time", b.time}, {"count", b.count}}; }
    static void fromJson(const Json& j, ParticleBurst& out, ReferenceResolver*) {
        if (!j.is_object()) throw FieldError("expected {\"time\": seconds, \"count\": n}, got " + j.dump());
        // Filled apart from out, so a bad field that throws leaves the caller's burst untouched. A
        // key that is left out keeps its default.
        ParticleBurst b;
        for (const auto& [k, v] : j.items()) {
            if (k == "time" && v.is_number() && v.get<float>() >= 0.f) {
                b.time = v.get<float>();
            } else if (k == "count" && v.is_number_integer() && v.get<long long>() >= 0 &&
                       v.get<long long>() <= ParticleSystem::kMostParticles) {
                b.count = v.get<int>();
            } else if (k == "time" || k == "count") {
                // Reached by a known key whose value failed its test above, such as a count of 2.5
                // or a time of -1.
                throw FieldError("\"" + k + "\" must be a number of at least 0" +
                                 (k == "count" ? " and at most " + std::to_string(ParticleSystem::kMostParticles) : "") +
                                 ", got " + v.dump());
            } else {
                throw FieldError("unknown burst field \"" + k + "\"");
            }
        }
        out = b;
    }
};

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kShortestCycle = 0.01f;  // a looping cycle of 0 s would never end
constexpr int kMostCyclesPerStep = 16;   // a stalled frame does not emit an avalanche

// Value of evenly spaced keys at t in 0..1, linearly between them.
template <typename T>
T overLife(const std::vector<T>& keys, float t, T none) {
    if (keys.empty()) return none;
    if (keys.size() == 1) return keys.front();
    const float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(keys.size() - 1);
    // Three keys at t = 0.75 give x = 1.5, so i = 1 and f = 0.5, halfway between the last two. At
    // t = 1 x is 2, and the cap holds i at 1 with f = 1: the last key, without reading past the
    // end.
    const auto i = std::min(static_cast<std::size_t>(x), keys.size() - 2);
    const float f = x - static_cast<float>(i);
    if constexpr (std::is_same_v<T, Color>) {
        return lerp(keys[i], keys[i + 1], f);
    } else {
        return keys[i] + (keys[i + 1] - keys[i]) * f;
    }
}

// A range whose ends came in either order.
float drawRange(Random& r, Vec2 range) { return r.range(std::min(range.x, range.y), std::max(range.x, range.y)); }
}  // namespace

// Takes over the running state (particles, cycle time, fired bursts) along with the settings. The
// cached sprite frame is not copied, so the copy looks up its own.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Drawable(o),
      sprite(o.sprite),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      rate(o.rate),
      bursts(o.bursts),
      maxParticles(o.maxParticles),
      lifetime(o.lifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startRotation(o.startRotation),
      rotationSpeed(o.rotationSpeed),
      startColor(o.startColor),
      startColor2(o.startColor2),
      gravity(o.gravity),
      sizeOverLife(o.sizeOverLife),
      colorOverLife(o.colorOverLife),
      shape(o.shape),
      radius(o.radius),
      boxSize(o.boxSize),
      angle(o.angle),
      spread(o.spread),
      simulationSpace(o.simulationSpace),
      stopAction(o.stopAction),
      random_(o.random_),
      particles_(o.particles_),
      burstFired_(o.burstFired_),
      cycleTime_(o.cycleTime_),
      rateCarry_(o.rateCarry_),
      playing_(o.playing_),
      emitting_(o.emitting_),
      wasAlive_(o.wasAlive_) {}

// Replaces any generator state brought along by copying, so a copy does not repeat its source's
// random sequence.
void ParticleSystem::awake() { random_.setSeed(world().random().next()); }

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    // An inactive effect shows nothing; it plays afresh when it comes back.
    playing_ = emitting_ = wasAlive_ = false;
    particles_.clear();
}

void ParticleSystem::lateUpdate() {
    simulate(world().time().deltaTime());
    // wasAlive_ still holds the previous frame's value here, so finish() runs on the frame where
    // the effect dies and not on the idle frames after it.
    if (wasAlive_ && !isAlive()) finish();
    wasAlive_ = isAlive();
}

// Restarts the cycle from 0 with the bursts unfired. Particles already in flight stay; clear() is
// what removes them.
void ParticleSystem::play() {
    playing_ = emitting_ = true;
    // Set here rather than left to lateUpdate(), so an effect that is over within its first step
    // still reaches finish().
    wasAlive_ = true;
    cycleTime_ = 0.f;
    rateCarry_ = 0.f;
    burstFired_.assign(bursts.size(), 0);
}

// Ends emission only: simulate() goes on ageing and moving the living particles until their
// lifetimes run out.
void ParticleSystem::stop() {
    playing_ = emitting_ = false;
    rateCarry_ = 0.f;
}

void ParticleSystem::clear() { particles_.clear(); }

// Spawns at once, whether or not the effect is playing; what does not fit under maxParticles is
// dropped.
void ParticleSystem::emit(int count) {
    if (!gameObjectPtr()) return;
    const Mat4& toWorld = transform().localToWorld();
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) spawn(toWorld);
    // Without play() the flag may be false; raising it lets lateUpdate() notice when these
    // particles have died.
    if (count > 0) wasAlive_ = wasAlive_ || !particles_.empty();
}

void ParticleSystem::finish() {
    playing_ = false;
    if (stopAction == ParticleStopAction::Deactivate && gameObjectPtr()) gameObject().setActive(false);
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.f) dt = 0.f;
    // Age, drop the dead (keeping the order, so overlapping sprites don't swap), then move.
    const Mat4& toWorld = transform().localToWorld();
    Vec2 g = gravity;
    if (simulationSpace == ParticleSpace::Local) {
        // Gravity pulls down the screen whatever the object's turn: take it into object space.
        const float ax = toWorld[0][0], ay = toWorld[0][1], bx = toWorld[1][0], by = toWorld[1][1];
        // Solves toWorld * g = gravity for the two axes. With the object turned 90 degrees its
        // axes are (0, 1) and (-1, 0), det is 1, and gravity (0, -10) becomes (-10, 0) in object
        // space. An object scaled flat has no inverse, so its particles get no gravity.
        const float det = ax * by - bx * ay;
        g = std::fabs(det) < 1e-12f ? Vec2(0, 0) : Vec2((gravity.x * by - bx * gravity.y) / det,
                                                         (ax * gravity.y - gravity.x * ay) / det);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        // Dropping a particle as soon as its age reaches its lifetime keeps age / lifetime below 1
        // for those that bounds() and draw() see.
        if (p.age >= p.lifetime) continue;
        // Velocity changes first and the new value moves the particle: from rest, a pull of -10
        // over 0.1 s gives -1 and a move of -0.1 in the same step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        // kept never passes i, so this overwrites only entries that have been read already.
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Emission follows the ageing pass, so new particles keep age 0 and their starting place until
    // the next step.
    if (!emitting_) return;
    // The burst list may have changed size since play(); entries added at its end start as
    // unfired.
    if (burstFired_.size() != bursts.size()) burstFired_.resize(bursts.size(), 0);
    // A one-shot effect may last 0 s: it fires its bursts of time 0 in one step and then stops
    // emitting.
    const float cycle = looping ? std::max(duration, kShortestCycle) : std::max(duration, 0.f);
    float from = cycleTime_, to = cycleTime_ + dt;
    // One pass for each cycle the step touches. With a cycle of 1 s, cycleTime_ 0.9 and dt 0.3,
    // the first pass covers 0.9 to 1, the second 0 to 0.2 with the bursts armed again.
    for (int cycles = 0; cycles < kMostCyclesPerStep; ++cycles) {
        const float end = std::min(to, cycle);
        for (std::size_t b = 0; b < bursts.size(); ++b) {
            // end never exceeds the cycle, so a burst timed exactly at the cycle's end still
            // fires, while a later one never does.
            if (burstFired_[b] || bursts[b].time > end) continue;
            // Marked before spawning: particles cut off by maxParticles are not made up for later.
            burstFired_[b] = 1;
            for (int k = 0; k < bursts[b].count && particleCount() < maxParticles; ++k) spawn(toWorld);
        }
        if (rate > 0.f && end > from) {
            // Fractions of a particle carry over between steps. At a rate of 30 and steps of 0.05
            // s, the first adds 1.5, spawns one and keeps 0.5; the second reaches 2 and spawns
            // two.
            rateCarry_ += rate * (end - from);
            const int n = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(n);
            for (int k = 0; k < n && particleCount() < maxParticles; ++k) spawn(toWorld);
        }
        if (to < cycle) break;
        if (!looping) {
            emitting_ = false;
            // Playing ends with the last particle (lateUpdate), or now if there is none.
            if (particles_.empty()) playing_ = false;
            break;
        }
        to -= cycle;
        from = 0.f;
        std::fill(burstFired_.begin(), burstFired_.end(), 0);
    }
    // After the most cycles allowed in a step, to can still lie beyond the cycle; clamping it
    // drops that backlog instead of carrying it into the next step.
    cycleTime_ = emitting_ ? std::min(to, cycle) : cycle;
    if (!emitting_ && particles_.empty()) playing_ = false;
}

// Makes the particle in object space, then converts it if the simulation runs in world space. It
// does not check maxParticles; its callers do.
void ParticleSystem::spawn(const Mat4& toWorld) {
    Random& r = random_;
    Vec2 at{0, 0};
    if (shape == ParticleShape::Circle) {
        // A quarter of even draws fall below 0.25, and the root puts those within half the radius,
        // which holds a quarter of the area.
        const float d = radius * std::sqrt(r.value());  // even over the disc's area
        const float a = r.range(0.f, 360.f) * kDegToRad;
        at = {d * std::cos(a), d * std::sin(a)};
    } else if (shape == ParticleShape::Box) {
        // Inside braces the draws are evaluated left to right, so x takes the first and y the
        // second whatever the compiler.
        at = {(r.value() - 0.5f) * boxSize.x, (r.value() - 0.5f) * boxSize.y};
    }
    // spread is the full width of the fan: an angle of 90 with a spread of 30 gives directions
    // from 75 to 105 degrees.
    const float dir = (angle + (r.value() - 0.5f) * spread) * kDegToRad;
    Particle p{};
    p.velocity = Vec2(std::cos(dir), std::sin(dir)) * drawRange(r, startSpeed);
    p.position = at;
    // The floor keeps age / lifetime from dividing by 0.
    p.lifetime = std::max(drawRange(r, lifetime), 1e-3f);
    p.size = drawRange(r, startSize);
    p.rotation = drawRange(r, startRotation);
    p.spin = drawRange(r, rotationSpeed);
    // One draw mixes all the channels, so the result lies between the two colours; equal colours
    // use up no draw.
    p.color = startColor == startColor2 ? startColor : lerp(startColor, startColor2, r.value());
    if (simulationSpace == ParticleSpace::World) {
        // Leave the object's space now: position, velocity, size and turn as they are seen.
        const Vec2 ax(toWorld[0][0], toWorld[0][1]), ay(toWorld[1][0], toWorld[1][1]);
        p.position = Vec2(toWorld[3][0], toWorld[3][1]) + ax * at.x + ay * at.y;
        p.velocity = ax * p.velocity.x + ay * p.velocity.y;
        // Size is a single number, so an uneven scale is averaged through the area: axes of length
        // 2 and 8 at right angles give a factor of 4. The absolute value covers mirrored objects.
        p.size *= std::sqrt(std::fabs(ax.x * ay.y - ay.x * ax.y));
        p.rotation += std::atan2(ax.y, ax.x) / kDegToRad;
    }
    particles_.push_back(p);
}

const SpriteFrame* ParticleSystem::frame(TextureCache& cache) const {
    if (sprite.empty()) return nullptr;
    // The pointer is reused only while the cache, its generation and the name all match, so a
    // change to the public sprite field is noticed at the next draw.
    if (frame_ && frameFrom_ == &cache && frameGeneration_ == cache.generation() && frameName_ == sprite)
        return frame_;
    frame_ = &cache.sprite(sprite);
    frameName_ = sprite;
    frameFrom_ = &cache;
    frameGeneration_ = cache.generation();
    return frame_;
}

Vec2 ParticleSystem::spriteSize() const {
    if (sprite.empty()) return {1, 1};
    RenderService* rs = world().service<RenderService>();
    // With no render service, or a sprite it cannot find, the size falls back to 1 by 1, as for an
    // empty name.
    const SpriteFrame* f = rs ? rs->textures().findSprite(sprite) : nullptr;
    return f ? f->size : Vec2(1, 1);
}

Bounds ParticleSystem::bounds() const {
    const Transform& t = transform();
    if (particles_.empty()) return Bounds{t.position(), {0, 0, 0}};
    const Vec2 s = spriteSize();
    // Half the diagonal: a 3 by 4 sprite gives 2.5.
    const float reach = 0.5f * std::sqrt(s.x * s.x + s.y * s.y);  // any turn, pivot at the centre
    const Mat4& m = t.localToWorld();
    const float z = m[3][2];
    Bounds b;
    bool first = true;
    for (const Particle& p : particles_) {
        const float r = reach * std::fabs(p.size * overLife(sizeOverLife, p.age / p.lifetime, 1.f));
        // All four corners are needed, as a turned object can carry any of them to the extreme in
        // local space.
        for (const Vec2 c : {Vec2(-r, -r), Vec2(r, r), Vec2(-r, r), Vec2(r, -r)}) {
            const Vec2 q = p.position + c;
            const Vec3 w = simulationSpace == ParticleSpace::Local ? Vec3(m * Vec4(q, 0, 1)) : Vec3(q, z);
            // The box starts at the first corner, so the default value of b never becomes part of
            // the result.
            if (first) {
                b = Bounds{w, {0, 0, 0}};
                first = false;
            } else {
                b.encapsulate(w);
            }
        }
    }
    return b;
}

void ParticleSystem::draw(RenderContext& context) {
    if (particles_.empty()) return;
    static const SpriteFrame kWhite{};
    const SpriteFrame* fp = frame(context.textures());
    const SpriteFrame& f = fp ? *fp : kWhite;
    const Vec2 tl = f.uvTopLeft, br = f.uvBottomRight;
    // Same corner order as offsets below: bottom left, bottom right, top right, top left. Changing
    // one without the other would twist or flip the picture.
    const std::array<Vec2, 4> uvs{Vec2(tl.x, br.y), Vec2(br.x, br.y), Vec2(br.x, tl.y), Vec2(tl.x, tl.y)};
    const Mat4& m = transform().localToWorld();
    const float z = m[3][2];
    const bool local = simulationSpace == ParticleSpace::Local;
    for (const Particle& p : particles_) {
        const float life = p.age / p.lifetime;
        const Color c = p.color * overLife(colorOverLife, life, Color::white());
        // A faded particle is not drawn, yet it lives on and counts towards maxParticles.
        if (c.a <= 0.f) continue;
        const float size = p.size * overLife(sizeOverLife, life, 1.f);
        const float w = f.size.x * size, h = f.size.y * size;
        // The pivot is a fraction of the size and becomes the centre of rotation: with w = 2 and a
        // pivot of 0.5, x runs from -1 to 1.
        const float x0 = -f.pivot.x * w, y0 = -f.pivot.y * h;
        const float cs = std::cos(p.rotation * kDegToRad), sn = std::sin(p.rotation * kDegToRad);
        std::array<Vec3, 4> corners;
        const Vec2 offsets[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 o = offsets[i];
            const Vec2 q = p.position + Vec2(o.x * cs - o.y * sn, o.x * sn + o.y * cs);
            // World-space particles are already placed and take only their depth from the object.
            corners[static_cast<std::size_t>(i)] = local ? Vec3(m * Vec4(q, 0, 1)) : Vec3(q, z);
        }
        context.drawQuad(f.texture, corners, uvs, c);
    }
}

// bursts is read and written through the FieldTraits specialisation above, and maxParticles has
// the same upper limit as the count of a burst there.
void registerParticleSystem(TypeRegistry& registry) {
    registry.add<ParticleSystem>("ParticleSystem")
        .base<Drawable>()
        .field("sprite", &ParticleSystem::sprite)
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("rate", &ParticleSystem::rate)
        .field("bursts", &ParticleSystem::bursts)
        .field("maxParticles", &ParticleSystem::maxParticles, 0, ParticleSystem::kMostParticles)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startRotation", &ParticleSystem::startRotation)
        .field("rotationSpeed", &ParticleSystem::rotationSpeed)
        .field("startColor", &ParticleSystem::startColor)
        .field("startColor2", &ParticleSystem::startColor2)
        .field("gravity", &ParticleSystem::gravity)
        .field("sizeOverLife", &ParticleSystem::sizeOverLife)
        .field("colorOverLife", &ParticleSystem::colorOverLife)
        .field("shape", &ParticleSystem::shape)
        .field("radius", &ParticleSystem::radius)
        .field("boxSize", &ParticleSystem::boxSize)
        .field("angle", &ParticleSystem::angle)
        .field("spread", &ParticleSystem::spread)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("stopAction", &ParticleSystem::stopAction)
        .property<int>(
            "particleCount", [](const ParticleSystem& p) { return p.particleCount(); }, nullptr)
        .property<bool>(
            "isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); }, nullptr)
        .property<bool>(
            "isAlive", [](const ParticleSystem& p) { return p.isAlive(); }, nullptr)
        .op("Play", &ParticleSystem::play)
        .op("Stop", &ParticleSystem::stop)
        .op("Clear", &ParticleSystem::clear)
        .op("Emit", &ParticleSystem::emit);
}

}  // namespace engine
