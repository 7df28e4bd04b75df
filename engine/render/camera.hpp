#pragma once
// Orthographic cameras. A camera looks along its object's forward (+z) and shows
// 2 * orthographicSize world units of height; its viewport is a part of the screen in 0..1
// units from the bottom left. Screen pixels count from the bottom left, y up.
#include <cstdint>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class TypeRegistry;
class World;

/// What a camera does to its viewport before drawing.
enum class CameraClearFlags {
    SolidColor,  ///< fills the viewport with backgroundColor
    Depth,       ///< keeps what earlier cameras drew (there is no depth buffer in 2D)
    Nothing,     ///< keeps what earlier cameras drew
};

class Camera : public Component {
public:
    /// Half the visible world height.
    float orthographicSize = 5.f;
    /// Normalised viewport (x, y, width, height), origin at the bottom left of the screen.
    Rect rect{0, 0, 1, 1};
    /// Cameras draw in order of depth, lower first (so higher ones are on top).
    float depth = 0.f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    /// One bit per object layer (bit n = layer n); 0 draws nothing.
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// Whether objects of this layer (0..31) are drawn by this camera.
    [[nodiscard]] bool drawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask >> layer & 1u) != 0;
    }

    /// Screen size in pixels this camera works with (the world's Screen).
    [[nodiscard]] Vec2 screenSize() const;
    /// The viewport in screen pixels (bottom-left origin), clamped to the screen.
    [[nodiscard]] Rect pixelRect() const;
    /// Width over height of the viewport in pixels.
    [[nodiscard]] float aspect() const;
    /// Half the visible world width.
    [[nodiscard]] float orthographicHalfWidth() const { return orthographicSize * aspect(); }

    /// Screen pixels (z = world distance in front of the camera) to a world point.
    [[nodiscard]] Vec3 screenToWorldPoint(Vec3 screen) const;
    /// World point to screen pixels; z is its distance in front of the camera.
    [[nodiscard]] Vec3 worldToScreenPoint(Vec3 world) const;
    /// Screen pixels to 0..1 units of this camera's viewport (z kept).
    [[nodiscard]] Vec3 screenToViewportPoint(Vec3 screen) const;
    /// 0..1 viewport units (z kept) to screen pixels.
    [[nodiscard]] Vec3 viewportToScreenPoint(Vec3 viewport) const;
    /// 0..1 viewport units (z = distance in front) to a world point.
    [[nodiscard]] Vec3 viewportToWorldPoint(Vec3 viewport) const;
    /// World point to 0..1 viewport units; z is its distance in front of the camera.
    [[nodiscard]] Vec3 worldToViewportPoint(Vec3 world) const;
    /// The visible world rectangle at the camera's own rotation-free view (x, y of the lower left).
    [[nodiscard]] Rect visibleWorldRect() const;

    /// The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main(World& world);
    /// Every enabled camera on an active object, by depth (ties keep creation order).
    static std::vector<Camera*> allCameras(World& world);
};

void registerCamera(TypeRegistry& registry);

}  // namespace engine

ENGINE_ENUM_NAMES(engine::CameraClearFlags, {"SolidColor", engine::CameraClearFlags::SolidColor},
                  {"Depth", engine::CameraClearFlags::Depth}, {"Nothing", engine::CameraClearFlags::Nothing});
