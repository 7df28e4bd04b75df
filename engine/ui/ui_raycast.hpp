#pragma once
// The UI ray-cast: which UI elements lie under a screen point. Hit tests work in 2D on each
// element's rect as its transform places it (so an element scaled to 0 in z is still hit),
// count only graphics with raycastTarget on, skip subtrees under a CanvasGroup that does not
// block ray-casts, and respect RectMask clipping. Canvases are taken in the order they draw,
// the top one first: overlays above camera canvases, then by sorting layer and order; inside
// a canvas, later-drawn elements are on top.
#include <vector>

#include "engine/base/math.hpp"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class World;

struct UiHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
};

class UiRaycast {
public:
    /// Every UI element under the point (screen pixels, bottom-left origin), topmost first.
    static std::vector<UiHit> raycastAll(World& world, Vec2 screenPx);
    /// Whether any UI element lies under the point.
    static bool isPointerOverUi(World& world, Vec2 screenPx);
    /// Whether any UI element lies under the current pointer (false when there is none).
    static bool isPointerOverUi(World& world);
    /// The object of the topmost element under the point, or nullptr.
    static GameObject* topmost(World& world, Vec2 screenPx);
};

}  // namespace engine
