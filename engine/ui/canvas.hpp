#pragma once
// Canvases: the roots of UI trees. A root canvas covers a screen area (the whole screen, or a
// camera's viewport in ScreenSpaceCamera mode); its world units are pixels of that area, from
// its bottom left, y up. The canvas places its own RectTransform to fill the area, scaled by
// its CanvasScaler, so children lay out against a rect of area / scaleFactor units.
//
// Drawing: an overlay canvas draws after every camera (RenderService overlay drawer), in order
// of sorting layer, then order in layer. A ScreenSpaceCamera canvas is a Drawable drawn by its
// camera among the sprites (sorting layer, order, then distance: it stands planeDistance in
// front of its camera). Inside a canvas, elements draw in hierarchy order, depth first: later
// siblings on top. A nested Canvas draws inline with its parent canvas.
// A ScreenSpaceCamera canvas whose camera is missing or disabled behaves as an overlay.
#include <cstdint>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/drawable.hpp"

namespace engine {

class Camera;
class RectTransform;
class World;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Drawable {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    /// The camera of a ScreenSpaceCamera canvas.
    Ref<Camera> worldCamera;
    /// How far in front of its camera a ScreenSpaceCamera canvas stands (for sorting by distance).
    float planeDistance = 100.f;

    Canvas() = default;
    Canvas(const Canvas& o);

    void awake() override;
    void onDestroy() override;
    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// No enabled canvas above it: it has a screen area of its own.
    [[nodiscard]] bool isRootCanvas() const;
    /// The outermost canvas of this one's tree (itself when it is a root).
    [[nodiscard]] Canvas* rootCanvas();
    /// ScreenSpaceCamera with a camera that is active and enabled.
    [[nodiscard]] bool usesCamera() const;
    /// The screen pixels the root canvas covers (bottom-left origin).
    [[nodiscard]] Rect screenArea() const;
    /// The root canvas's scale from its CanvasScaler (1 without one).
    [[nodiscard]] float scaleFactor() const;
    /// A screen point to this canvas's world units (pixels of its area).
    [[nodiscard]] Vec2 screenToCanvas(Vec2 screenPx) const;
    /// A point in this canvas's world units to screen pixels.
    [[nodiscard]] Vec2 canvasToScreen(Vec2 canvasPoint) const;
    /// Increases with each canvas that wakes; breaks ties between overlays the way they draw.
    [[nodiscard]] std::uint64_t wakeOrder() const { return wakeOrder_; }

    [[nodiscard]] Bounds bounds() const override;
    void draw(RenderContext& context) override;
    [[nodiscard]] bool drawnBy(const Camera& camera) const override;
    [[nodiscard]] Vec3 sortingPosition() const override;

    /// Active, enabled root canvases, the one drawn on top first.
    static std::vector<Canvas*> rootCanvasesTopFirst(World& world);

private:
    friend class RectTransform;
    void placeRoot(RectTransform& rt) const;
    void drawTree(RenderContext& context);

    int overlayId_ = 0;
    std::uint64_t wakeOrder_ = 0;
};

/// Scales a root canvas with the screen, to a reference resolution.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    /// The scale in ConstantPixelSize mode.
    float scaleFactor = 1.f;
    Vec2 referenceResolution{1920.f, 1080.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 follows the width, 1 the height, between them a blend (in log space).
    float matchWidthOrHeight = 0.f;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    /// The scale for a canvas area of that size in pixels.
    [[nodiscard]] float scaleFor(Vec2 areaSize) const;
};

void registerCanvas(TypeRegistry& registry);

}  // namespace engine

ENGINE_ENUM_NAMES(engine::CanvasRenderMode, {"ScreenSpaceOverlay", engine::CanvasRenderMode::ScreenSpaceOverlay},
                  {"ScreenSpaceCamera", engine::CanvasRenderMode::ScreenSpaceCamera});
ENGINE_ENUM_NAMES(engine::CanvasScaler::ScaleMode, {"ConstantPixelSize", engine::CanvasScaler::ScaleMode::ConstantPixelSize},
                  {"ScaleWithScreenSize", engine::CanvasScaler::ScaleMode::ScaleWithScreenSize});
ENGINE_ENUM_NAMES(engine::CanvasScaler::ScreenMatchMode,
                  {"MatchWidthOrHeight", engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                  {"Expand", engine::CanvasScaler::ScreenMatchMode::Expand},
                  {"Shrink", engine::CanvasScaler::ScreenMatchMode::Shrink});
