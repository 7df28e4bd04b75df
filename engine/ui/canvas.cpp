/*
 * Draws a tree of UI objects as pixel triangles and works out the area, scale and stacking order
 * of its root canvas. Each canvas registers an overlay callback on waking, but only a root draws:
 * through that callback on the whole output, or through draw when it has an active camera. Both
 * routes end in drawTree, which walks the objects depth first, passing alpha and clip rectangles
 * down. Nested canvases take their area and scale from the topmost enabled canvas, so one tree
 * shares one coordinate space.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// Shared by all canvases and only ever increased, so a canvas that woke later has a higher number;
// it breaks ties in rootCanvasesTopFirst.
std::uint64_t gWakeCounter = 0;

// Clamps first, since converting an out-of-range float to a byte is undefined; adding 0.5 rounds
// to nearest, so 0.5 becomes 128.
std::uint8_t channel(float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.f, 1.f) * 255.f + 0.5f); }

// No first rectangle means unclipped, so the second is the result. Rectangles that don't overlap
// give zero width or height rather than a negative size, and emit then draws nothing. For example,
// 0..100 and 50..150 on an axis leave 50..100.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// One pass over a canvas tree, drawing into a camera's viewport or the whole output.
class TreeDrawer {
public:
    // The area must have a nonzero size, which drawTree checks first. An area 1920 wide shown in a
    // viewport 960 wide gives sx_ 0.5.
    TreeDrawer(RenderContext& ctx, Rect area, int outputHeight) : ctx_(ctx), vp_(ctx.viewport()), outH_(outputHeight) {
        sx_ = static_cast<float>(vp_.w) / area.width;
        sy_ = static_cast<float>(vp_.h) / area.height;
    }
    // The clip is state of the context, so it is removed here to keep it from cutting whatever is
    // drawn next.
    ~TreeDrawer() {
        if (clipSet_) ctx_.setClip(std::nullopt);
    }
    TreeDrawer(const TreeDrawer&) = delete;
    TreeDrawer& operator=(const TreeDrawer&) = delete;

    // Draws an object before its children and siblings in list order, so later ones land on top.
    // Alpha and clip are passed by value: a change made here reaches the descendants but not the
    // siblings.
    void visit(GameObject& g, float alpha, std::optional<Rect> clip) {
        if (!g.activeInHierarchy()) return;
        if (auto* group = g.getComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;
        // Group alphas multiply, so once the product is zero nothing below can show and the whole
        // subtree is skipped.
        if (alpha <= 0.f) return;
        RectTransform* rt = RectTransform::of(g);
        // Layout has to be current before the matrix and the mask's rectangle are read below;
        // parents are visited first, so theirs is already refreshed.
        if (rt) rt->refreshLayout();
        for (const auto& c : g.components()) {
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || !graphic->isActiveAndEnabled()) continue;
            // One mesh buffer serves every graphic, so it must be emptied before each build.
            mesh_.clear();
            graphic->buildMesh(mesh_);
            Color tint = graphic->color * graphic->tint();
            tint.a *= alpha;
            emit(graphic->transform().localToWorld(), tint, clip);
        }
        // Applied after the object's own graphics, so a mask cuts its children but not itself.
        // Nested masks intersect, so an inner one can only narrow the clip.
        if (auto* mask = g.getComponent<RectMask>(); mask && mask->enabled() && rt) clip = intersect(clip, rt->worldRect());
        for (const auto& child : g.children()) visit(*child, alpha, clip);
    }

private:
    // Canvas y grows upward from the bottom while viewport y grows downward from the top, hence
    // the flip.
    Vec2 toViewport(Vec3 p) const { return {p.x * sx_, static_cast<float>(vp_.h) - p.y * sy_}; }

    void applyClip(const std::optional<Rect>& clip) {
        // Neighbouring graphics often share a clip, so the context is told only when it changes.
        if (clip == current_ && clipSet_ == clip.has_value()) return;
        current_ = clip;
        clipSet_ = clip.has_value();
        if (!clip) {
            ctx_.setClip(std::nullopt);
            return;
        }
        // Canvas pixels to output pixels from the bottom left, as setClip takes them.
        const float bottom = static_cast<float>(outH_ - (vp_.y + vp_.h));
        ctx_.setClip(Rect{static_cast<float>(vp_.x) + clip->x * sx_, bottom + clip->y * sy_, clip->width * sx_,
                          clip->height * sy_});
    }

    void emit(const Mat4& model, Color tint, const std::optional<Rect>& clip) {
        if (mesh_.quads.empty() || tint.a <= 0.f) return;
        if (clip && (clip->width <= 0 || clip->height <= 0)) return;
        applyClip(clip);
        verts_.clear();
        indices_.clear();
        for (const UiQuad& q : mesh_.quads) {
            const Color c = q.color * tint;
            if (c.a <= 0.f) continue;
            // Indices start from the vertices actually stored, not from the quad's number, because
            // transparent quads are skipped and add none.
            const int base = static_cast<int>(verts_.size());
            for (int i = 0; i < 4; ++i) {
                const Vec2 px = toViewport(Vec3(model * Vec4(q.pos[i], 0.f, 1.f)));
                verts_.push_back(Vertex{px.x, px.y, channel(c.r), channel(c.g), channel(c.b), channel(c.a), q.uv[i].x,
                                        q.uv[i].y});
            }
            // Two triangles share the diagonal from corner 0 to corner 2, so a quad's corners must
            // run in order around its edge.
            for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
        }
        if (verts_.empty()) return;
        // Text drawn between pixels blurs; an unturned mesh moves to the nearest whole pixel.
        if (mesh_.pixelSnap && model[0][1] == 0.f && model[1][0] == 0.f) {
            // One shift, measured at the first corner, moves every vertex, so sizes and spacing
            // don't change: a first x of 10.3 moves the whole mesh left by 0.3.
            const float dx = std::round(verts_[0].x) - verts_[0].x, dy = std::round(verts_[0].y) - verts_[0].y;
            for (Vertex& v : verts_) {
                v.x += dx;
                v.y += dy;
            }
        }
        ctx_.drawPixelTriangles(mesh_.texture, verts_, indices_);
    }

    RenderContext& ctx_;
    PixelRect vp_;
    int outH_;
    float sx_ = 1, sy_ = 1;
    UiMesh mesh_;
    std::vector<Vertex> verts_;
    std::vector<int> indices_;
    std::optional<Rect> current_;
    bool clipSet_ = false;
};

}  // namespace

// The wake order and overlay registration aren't copied; awake gives each canvas its own.
Canvas::Canvas(const Canvas& o)
    : Drawable(o), renderMode(o.renderMode), worldCamera(o.worldCamera), planeDistance(o.planeDistance) {}

void Canvas::awake() {
    wakeOrder_ = ++gWakeCounter;
    RectTransform::require(gameObject());
    // Registered whatever the mode, since the callback tests mode and parentage at each draw;
    // switching either at run time needs no new registration. The callbacks hold this, so
    // onDestroy must remove them.
    overlayId_ = RenderService::of(world()).addOverlayDrawer(
        *this,
        [this](RenderContext& ctx) {
            if (!usesCamera() && isRootCanvas()) drawTree(ctx);
        },
        [this] { return OverlaySortKey{sortingLayerIndex(), sortingOrder()}; });
}

void Canvas::onDestroy() {
    // Looks the service up by pointer, as it may already be gone when the world is torn down.
    if (RenderService* rs = world().service<RenderService>()) rs->removeOverlayDrawer(overlayId_);
    overlayId_ = 0;
}

// A disabled canvas above doesn't count, so its nested canvases become roots in their own right.
bool Canvas::isRootCanvas() const {
    if (!gameObjectPtr()) return true;
    for (const GameObject* g = gameObject().parent(); g; g = g->parent())
        if (Canvas* c = g->getComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

// Walks all the way up without stopping at the first match, so the topmost enabled canvas wins.
Canvas* Canvas::rootCanvas() {
    Canvas* found = this;
    if (!gameObjectPtr()) return found;
    for (const GameObject* g = gameObject().parent(); g; g = g->parent())
        if (Canvas* c = g->getComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

// Without an active camera, a camera canvas counts as an overlay and is drawn over the whole
// output instead of vanishing.
bool Canvas::usesCamera() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return false;
    const Camera* cam = worldCamera.get();
    return cam && cam->isActiveAndEnabled();
}

Rect Canvas::screenArea() const {
    if (!gameObjectPtr()) return {0, 0, 1920, 1080};
    // The call goes one level deep, because the canvas found has no enabled canvas above it.
    if (!isRootCanvas()) return const_cast<Canvas*>(this)->rootCanvas()->screenArea();
    if (usesCamera()) {
        const Rect r = worldCamera->pixelRect();
        // An empty camera rectangle falls through to the full screen size.
        if (r.width > 0 && r.height > 0) return r;
    }
    const Screen& s = Screen::of(world());
    return {0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
}

float Canvas::scaleFactor() const {
    if (!gameObjectPtr()) return 1.f;
    if (!isRootCanvas()) return const_cast<Canvas*>(this)->rootCanvas()->scaleFactor();
    const CanvasScaler* scaler = gameObject().getComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.f;
    const Rect a = screenArea();
    return scaler->scaleFor({a.width, a.height});
}

// Only shifts the origin to the area's corner. The result stays in pixels and isn't divided by
// scaleFactor, matching the world units placeRoot sets up.
Vec2 Canvas::screenToCanvas(Vec2 p) const {
    const Rect a = screenArea();
    return {p.x - a.x, p.y - a.y};
}

Vec2 Canvas::canvasToScreen(Vec2 p) const {
    const Rect a = screenArea();
    return {p.x + a.x, p.y + a.y};
}

void Canvas::placeRoot(RectTransform& rt) const {
    const Rect area = screenArea();
    const float s = scaleFactor();
    rt.anchorMin_ = rt.anchorMax_ = {0.f, 0.f};
    rt.pivot_ = {0.5f, 0.5f};
    // Dividing by the scale gives the size in canvas units: an area of 1920 by 1080 at scale 1.5
    // is laid out as 1280 by 720, and the root's scale below brings it back to pixels.
    rt.sizeDelta_ = Vec2(area.width, area.height) / s;
    rt.placed_ = true;
    rt.placedReference_ = {0.f, 0.f};
    // The root stands at the middle of its area, scaled so that its children's world units
    // stay pixels of the area. Only written on change, so the pose version stays quiet.
    Transform& t = rt.transform();
    const Vec3 pos(area.width * 0.5f, area.height * 0.5f, 0.f);
    if (t.position() != pos) t.setPosition(pos);
    if (t.localEulerAngles() != Vec3(0, 0, 0)) t.setLocalEulerAngles({0, 0, 0});
    if (t.localScale() != Vec3(s, s, s)) t.setLocalScale({s, s, s});
}

Bounds Canvas::bounds() const {
    const Rect a = screenArea();
    return Bounds::fromMinMax({0, 0, 0}, {a.width, a.height, 0});
}

bool Canvas::drawnBy(const Camera& camera) const {
    // Limits the canvas to its own camera, so other cameras don't draw it a second time.
    return usesCamera() && worldCamera.get() == &camera && isRootCanvas();
}

Vec3 Canvas::sortingPosition() const {
    if (!usesCamera()) return transform().position();
    const Transform& cam = worldCamera->transform();
    return cam.position() + cam.forward() * planeDistance;
}

void Canvas::draw(RenderContext& context) {
    // The exact opposite of the overlay callback's camera test, so a root canvas is drawn by one
    // route or the other, never both.
    if (usesCamera() && isRootCanvas()) drawTree(context);
}

void Canvas::drawTree(RenderContext& context) {
    const Rect area = screenArea();
    // An empty area would make the drawer divide by zero.
    if (area.width <= 0 || area.height <= 0) return;
    Renderer* r = RenderService::of(world()).renderer();
    // With no renderer, the viewport's lower edge stands in for the output height, which makes the
    // clip's bottom offset zero.
    const int outH = r ? r->outputSize().y : context.viewport().y + context.viewport().h;
    TreeDrawer drawer(context, area, outH);
    drawer.visit(gameObject(), 1.f, std::nullopt);
}

std::vector<Canvas*> Canvas::rootCanvasesTopFirst(World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // Overlays draw after every camera; cameras by depth; then sorting layer, order, distance.
    auto key = [](const Canvas* c) {
        const bool overlay = !c->usesCamera();
        // Overlays use a constant depth, as their camera may be unset and must not be read.
        const float depth = overlay ? 0.f : c->worldCamera->depth;
        return std::make_tuple(overlay, depth, c->sortingLayerIndex(), c->sortingOrder(),
                               overlay ? 0.f : -c->planeDistance, c->wakeOrder());
    };
    // Sorted from the greatest key down. Plane distance is negated in the key so that nearer comes
    // first: -10 is greater than -100. On a full tie, the canvas that woke last comes first.
    std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) { return key(a) > key(b); });
    return roots;
}

// Returns a positive scale even for unusable settings or an empty area, falling back to 1, because
// placeRoot divides by it.
float CanvasScaler::scaleFor(Vec2 area) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || area.x <= 0 || area.y <= 0) return 1.f;
    const float w = area.x / referenceResolution.x, h = area.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area visible. A 1920 by 1440 area
            // against 1280 by 720 gives ratios 1.5 and 2, so 1.5 leaves spare height.
            return std::min(w, h);
        case ScreenMatchMode::Shrink:
            // The larger ratio never leaves the canvas bigger than the reference; with the same
            // numbers, scale 2 gives a canvas of 960 by 720.
            return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space: a screen twice as wide and half as high at 0.5 keeps scale 1.
    const float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // At t 0 only width counts, at 1 only height. Ratios 2 and 0.5 have logs 1 and -1, which
    // cancel at t 0.5 to give scale 1, where a plain average would give 1.25.
    return std::exp2(std::log2(w) * (1.f - t) + std::log2(h) * t);
}

void registerCanvas(TypeRegistry& registry) {
    // The scale is computed from the scaler and area, so it is registered with a getter and an
    // empty setter.
    registry.add<Canvas>("Canvas")
        .base<Drawable>()
        .field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance)
        .property<float>("scaleFactor", [](const Canvas& c) { return c.scaleFactor(); }, {});
    registry.add<CanvasScaler>("CanvasScaler")
        .field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace engine
