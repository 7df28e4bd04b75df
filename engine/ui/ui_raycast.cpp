/*
 * Finds the UI elements under a screen point by walking the object tree of each root canvas, top
 * canvas first. Each walk collects hits in drawing order, and cast appends them reversed, so the
 * final list runs from topmost to bottommost. The public queries are thin wrappers that differ in
 * whether they need every canvas or may stop at the first one with a hit.
 */
#include "engine/ui/ui_raycast.hpp"

#include <algorithm>
#include <optional>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// State of one canvas walk; point is in that canvas's coordinates, so a new Walk is needed for
// each canvas.
struct Walk {
    Vec2 point;
    Canvas* canvas;
    std::vector<UiHit> hits;  // in drawing order, bottom first

    // clip is passed by value, so a mask narrows it for its own descendants without touching
    // siblings.
    void visit(GameObject& g, std::optional<Rect> clip) {
        if (!g.activeInHierarchy()) return;
        // Returning here drops the children as well as this object; a disabled group has no
        // effect.
        if (auto* group = g.getComponent<CanvasGroup>(); group && group->enabled() && !group->blocksRaycasts) return;
        RectTransform* rt = RectTransform::of(g);
        // Brings the layout up to date before any rect is read, parents ahead of their children.
        if (rt) rt->refreshLayout();
        const bool inClip = !clip || clip->contains(point);
        for (const auto& c : g.components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled() || !inClip || !rt) continue;
            if (rt->containsCanvasPoint(point)) hits.push_back({graphic, &g, canvas});
        }
        // Applied after the object's own graphics were tested, so a mask limits its children but
        // not itself.
        if (auto* mask = g.getComponent<RectMask>(); mask && mask->enabled() && rt) {
            const Rect r = rt->worldRect();
            if (clip) {
                const float x0 = std::max(clip->x, r.x), y0 = std::max(clip->y, r.y);
                const float x1 = std::min(clip->x + clip->width, r.x + r.width);
                const float y1 = std::min(clip->y + clip->height, r.y + r.height);
                // Masks that do not overlap give a size of zero instead of a negative one.
                clip = Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
            } else {
                clip = r;
            }
        }
        for (const auto& child : g.children()) visit(*child, clip);
    }
};

std::vector<UiHit> cast(World& world, Vec2 screenPx, bool firstOnly) {
    std::vector<UiHit> out;
    for (Canvas* canvas : Canvas::rootCanvasesTopFirst(world)) {
        const Rect area = canvas->screenArea();
        if (!area.contains(screenPx)) continue;  // a camera canvas only covers its viewport
        Walk walk{canvas->screenToCanvas(screenPx), canvas, {}};
        walk.visit(canvas->gameObject(), std::nullopt);
        out.insert(out.end(), walk.hits.rbegin(), walk.hits.rend());
        // firstOnly saves the remaining canvases, but the current one is still walked in full,
        // since its topmost hit is the last one found.
        if (firstOnly && !out.empty()) break;
    }
    return out;
}

}  // namespace

std::vector<UiHit> UiRaycast::raycastAll(World& world, Vec2 screenPx) { return cast(world, screenPx, false); }

bool UiRaycast::isPointerOverUi(World& world, Vec2 screenPx) { return !cast(world, screenPx, true).empty(); }

bool UiRaycast::isPointerOverUi(World& world) {
    const InputState* input = world.service<InputState>();
    if (!input) return false;
    const InputState::Pointer p = input->pointer();
    return p.valid && isPointerOverUi(world, p.position);
}

GameObject* UiRaycast::topmost(World& world, Vec2 screenPx) {
    const auto hits = cast(world, screenPx, true);
    return hits.empty() ? nullptr : hits.front().object;
}

}  // namespace engine
