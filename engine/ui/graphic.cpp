/*
 * Gives graphics their mesh helpers and their links to layout and canvas; both lookups go through
 * the object's RectTransform, which is added on demand.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void UiMesh::clear() {
    texture = nullptr;
    quads.clear();
    pixelSnap = false;
}

void UiMesh::addRect(const Rect& r, Vec2 uvTopLeft, Vec2 uvBottomRight, Color color) {
    const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    // Positions run counter-clockwise from bottom left while v grows downwards, so the bottom
    // corners take uvBottomRight.y: with (0, 0) and (1, 1) the bottom-left corner gets (0, 1).
    quads.push_back(UiQuad{{Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)},
                           {Vec2(uvTopLeft.x, uvBottomRight.y), uvBottomRight, Vec2(uvBottomRight.x, uvTopLeft.y),
                            uvTopLeft},
                           color});
}

void Graphic::awake() { RectTransform::require(gameObject()); }

RectTransform& Graphic::rectTransform() const { return RectTransform::require(gameObject()); }

Canvas* Graphic::canvas() const { return rectTransform().rootCanvas(); }

void registerGraphic(TypeRegistry& registry) {
    registry.add<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
