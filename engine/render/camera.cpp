/*
 * Converts points between screen pixels, viewport units and world space, and finds the cameras of
 * a world. Viewport units are the middle step in both directions, so the screen-to-world functions
 * only chain two conversions. All of them rest on pixelRect(), which follows the current screen
 * size. A camera without a game object acts as if at the origin, unrotated, on a 1920x1080 screen.
 */
#include "engine/render/camera.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/screen.hpp"

namespace engine {
namespace {

// Camera space: x right, y up, z along the view. Scale of the camera's object is ignored.
Vec3 toCameraSpace(const Transform& t, Vec3 world) { return glm::inverse(t.rotation()) * (world - t.position()); }
Vec3 fromCameraSpace(const Transform& t, Vec3 local) { return t.position() + t.rotation() * local; }

}  // namespace

Vec2 Camera::screenSize() const {
    if (!gameObjectPtr()) return {1920.f, 1080.f};
    const Screen& s = Screen::of(world());
    return {static_cast<float>(s.width()), static_cast<float>(s.height())};
}

// Clamps the two corners rather than the width, so a part hanging off the screen is cut away. With
// x = -0.25 and width 1 the corners become 0 and 0.75, which is 1440 pixels of a 1920 wide screen.
// A negative width or height gives 0.
Rect Camera::pixelRect() const {
    const Vec2 screen = screenSize();
    const float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    const float x1 = std::clamp(rect.x + rect.width, 0.f, 1.f), y1 = std::clamp(rect.y + rect.height, 0.f, 1.f);
    return {x0 * screen.x, y0 * screen.y, std::max(0.f, x1 - x0) * screen.x, std::max(0.f, y1 - y0) * screen.y};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.f;
}

// Points outside the viewport give values outside 0..1. For a viewport over the right half of a
// 1920 wide screen, pixel 1440 gives (1440 - 960) / 960 = 0.5. An empty viewport gives 0.
Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    const Rect r = pixelRect();
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0.f, r.height > 0 ? (screen.y - r.y) / r.height : 0.f,
            screen.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Maps 0..1 to -1..1 around the view's centre. With size 5 and aspect 2, viewport (1, 0.5)
    // becomes local (10, 0).
    const Vec3 local{(v.x * 2.f - 1.f) * halfW, (v.y * 2.f - 1.f) * halfH, v.z};
    return gameObjectPtr() ? fromCameraSpace(transform(), local) : local;
}

Vec3 Camera::worldToViewportPoint(Vec3 w) const {
    const Vec3 local = gameObjectPtr() ? toCameraSpace(transform(), w) : w;
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // The inverse of viewportToWorldPoint(); a view of zero size puts every point at the centre,
    // 0.5.
    return {halfW != 0 ? local.x / halfW * 0.5f + 0.5f : 0.5f, halfH != 0 ? local.y / halfH * 0.5f + 0.5f : 0.5f,
            local.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

Vec3 Camera::worldToScreenPoint(Vec3 w) const { return viewportToScreenPoint(worldToViewportPoint(w)); }

Rect Camera::visibleWorldRect() const {
    const Vec3 p = gameObjectPtr() ? transform().position() : Vec3(0);
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return {p.x - halfW, p.y - halfH, halfW * 2.f, halfH * 2.f};
}

Camera* Camera::main(World& world) {
    Camera* found = nullptr;
    world.forEachObject(false, [&](GameObject& g) {
        if (!g.compareTag("MainCamera")) return true;
        for (Camera* c : g.getComponents<Camera>())
            if (c->enabled()) {
                found = c;
                // Returning false ends the walk, so the first match wins; true moves on to the
                // next object.
                return false;
            }
        return true;
    });
    return found;
}

std::vector<Camera*> Camera::allCameras(World& world) {
    std::vector<Camera*> out;
    world.forEachObject(false, [&](GameObject& g) {
        for (Camera* c : g.getComponents<Camera>())
            if (c->enabled()) out.push_back(c);
        return true;
    });
    // The id breaks ties in depth, so the drawing order stays the same from call to call.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->instanceId() < b->instanceId();
    });
    return out;
}

// The mask goes through long long so that all 32 bits read as a positive number, 4294967295 for
// every layer. Writing keeps the low 32 bits, so -1 also selects every layer.
void registerCamera(TypeRegistry& registry) {
    registry.add<Camera>("Camera")
        .field("orthographicSize", &Camera::orthographicSize)
        .field("rect", &Camera::rect)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .property<long long>(
            "cullingMask", [](const Camera& c) { return static_cast<long long>(c.cullingMask); },
            [](Camera& c, long long v) { c.cullingMask = static_cast<std::uint32_t>(v); })
        .op("ScreenToWorldPoint", &Camera::screenToWorldPoint)
        .op("WorldToScreenPoint", &Camera::worldToScreenPoint);
}

}  // namespace engine
