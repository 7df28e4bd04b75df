/*
 * Each frame first runs the immediate passes, which queue textured rectangles, and then, if every
 * frame is to be drawn, draws cameras, those rectangles and the overlays in that order. Captures
 * use the same drawNow but reuse the rectangles of the last frame instead of running the passes
 * again, so taking a screenshot does not move a fade forward. Passes and overlays are tied to an
 * owner component and found by id, because their callbacks may add or remove entries while the
 * lists are being worked through. Texture uploads are released before the renderer they were made
 * for is replaced or destroyed.
 */
#include "engine/render/render_service.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/headless/headless_renderer.hpp"
#include "engine/platform/png_writer.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/screen.hpp"

namespace engine {
namespace {

// Screen pixels (bottom-left origin, y up) to output pixels (top-left origin, y down).
Mat4 screenToOutput(int outputHeight) {
    // This computes y' = height - y: at height 600, y 0 goes to 600 and y 600 to 0. GLM indexes
    // columns first, so m[3][1] is the y translation.
    Mat4 m(1.f);
    m[1][1] = -1.f;
    m[3][1] = static_cast<float>(outputHeight);
    return m;
}

struct CameraView {
    PixelRect viewport;  // output pixels, top-left origin
    Mat4 worldToPixels;  // to pixels of that viewport
};

// Where a camera draws on an output of out.x * out.y pixels, and how world points land there.
std::optional<CameraView> viewOf(const Camera& cam, glm::ivec2 out) {
    const float W = static_cast<float>(out.x), H = static_cast<float>(out.y);
    // Each edge is clamped by itself, so a rect hanging over the output keeps just its visible
    // part: x -0.25 with width 0.75 on 800 pixels covers 0 to 400.
    const float rx0 = std::clamp(cam.rect.x, 0.f, 1.f) * W, ry0 = std::clamp(cam.rect.y, 0.f, 1.f) * H;
    const float rx1 = std::clamp(cam.rect.x + cam.rect.width, 0.f, 1.f) * W;
    const float ry1 = std::clamp(cam.rect.y + cam.rect.height, 0.f, 1.f) * H;
    const float rw = rx1 - rx0, rh = ry1 - ry0;
    if (rw <= 0 || rh <= 0) return std::nullopt;
    const int x0 = static_cast<int>(std::lround(rx0)), x1 = static_cast<int>(std::lround(rx1));
    const int yb0 = static_cast<int>(std::lround(ry0)), yb1 = static_cast<int>(std::lround(ry1));
    // A sliver can vanish in rounding: edges at 100.1 and 100.4 both become 100, and the camera is
    // skipped.
    if (x1 <= x0 || yb1 <= yb0) return std::nullopt;
    CameraView v;
    // yb0 and yb1 count from the bottom, so the top row of the viewport comes from the upper edge,
    // yb1.
    v.viewport = PixelRect{x0, out.y - yb1, x1 - x0, yb1 - yb0};

    // A camera of size 0 still clears its viewport; it just shows nothing (see drawCameras).
    const float halfH = std::max(cam.orthographicSize, 1e-6f), halfW = halfH * (rw / rh);
    // With size 5 on a full 800 by 600 output, halfW is 6.67, both axes get 60 pixels per unit,
    // and the camera's own position lands at (400, 300). The minus sign on y turns the picture to
    // y down.
    Mat4 toPixels(1.f);
    toPixels[0][0] = rw / (2.f * halfW);
    toPixels[1][1] = -rh / (2.f * halfH);
    // The exact centre is taken relative to the rounded viewport origin, so snapping the viewport
    // to whole pixels does not shift the world by a fraction.
    toPixels[3][0] = rx0 + rw * 0.5f - static_cast<float>(v.viewport.x);
    toPixels[3][1] = H - (ry0 + rh * 0.5f) - static_cast<float>(v.viewport.y);
    const Transform& t = cam.transform();
    // Built from position and rotation alone, so scaling the camera's object does not zoom the
    // view.
    const Mat4 cameraToWorld = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    v.worldToPixels = toPixels * glm::inverse(cameraToWorld);
    return v;
}

Rgba8 toRgba8(Color c) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace

Rgba8 FramePixels::at(int x, int y) const {
    // This also covers an empty frame, whose width and height are 0 and whose rgba holds nothing
    // to point into.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes per pixel, rows from the top: in a frame 10 wide, pixel (2, 1) starts at byte 48.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

RenderService::RenderService(World& world)
    : world_(world), sceneLoaded_([this](Scene&) { textures_.sweepPagesAfterNextFrame(); }) {
    world_.scenes().sceneLoaded.add(sceneLoaded_);
}

RenderService::~RenderService() {
    // The callback captures this, so it has to be unhooked before the service goes away.
    world_.scenes().sceneLoaded.remove(sceneLoaded_);
    textures_.releaseUploads();
    renderer_.reset();
}

RenderService& RenderService::of(World& world) {
    if (RenderService* r = world.service<RenderService>()) return *r;
    return *world.setService<RenderService>(std::make_shared<RenderService>(world));
}

void RenderService::setRenderer(std::unique_ptr<Renderer> renderer) {
    textures_.releaseUploads();
    renderer_ = std::move(renderer);
    // headless_ points into the renderer just replaced; left set, renderer() would resize a
    // destroyed object. Clearing the failure flag lets a headless renderer be tried again.
    headless_ = nullptr;
    rendererFailed_ = false;
}

Renderer* RenderService::renderer() {
    const Screen& screen = Screen::of(world_);
    if (!renderer_) {
        // A failure is remembered, so the error is logged once and not on every call.
        if (rendererFailed_) return nullptr;
        try {
            auto h = std::make_unique<HeadlessRenderer>(screen.width(), screen.height());
            headless_ = h.get();
            renderer_ = std::move(h);
        } catch (const std::exception& e) {
            log::error("render: no headless renderer: ", e.what());
            rendererFailed_ = true;
            return nullptr;
        }
    }
    // Headless output follows the Screen (the QA `screen W H` command), so pixels match touches.
    if (headless_ && renderer_->outputSize() != screen.size()) headless_->resize(screen.width(), screen.height());
    return renderer_.get();
}

// ------------------------------------------------------------------ frame

void RenderService::render() {
    runImmediatePasses();
    if (!drawEveryFrame_) return;
    // Presenting also draws what was recorded, so headless frames do not pile up.
    if (drawNow()) renderer_->present();
}

void RenderService::runImmediatePasses() {
    // Only passes whose owner is gone are dropped here; those of an inactive owner stay and are
    // skipped below until it is active again.
    std::erase_if(passes_, [](const Pass& p) { return p.owner.object() == nullptr; });
    // A pass may add or remove passes; walk a copy of the ids.
    std::vector<int> ids;
    ids.reserve(passes_.size());
    for (const Pass& p : passes_) ids.push_back(p.id);
    for (int id : ids) {
        // Looked up afresh each time, since an earlier pass may have removed this one or made the
        // vector move its elements. A pass added during the walk first runs next frame.
        auto it = std::find_if(passes_.begin(), passes_.end(), [&](const Pass& p) { return p.id == id; });
        if (it == passes_.end()) continue;
        Component* owner = it->owner.get();
        if (!owner || !owner->isActiveAndEnabled()) continue;
        auto fn = it->fn;  // the pass may remove itself
        fn();
    }
    // Higher depths come first and so end up underneath. Equal depths keep the order they were
    // queued in: depths 5, 0, 5 are drawn first, third, second.
    std::stable_sort(pending_.begin(), pending_.end(), [](const ImmediateDraw& a, const ImmediateDraw& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    // The old list is replaced even when nothing was queued, so a rectangle lasts only as long as
    // it is queued again each frame. A moved-from vector has unspecified contents, hence the
    // clear.
    lastImmediate_ = std::move(pending_);
    pending_.clear();
}

bool RenderService::drawNow() {
    Renderer* r = renderer();
    if (!r) return false;
    // The numbers restart with every draw, captures included.
    stats_ = {};
    textures_.collectGarbage();
    r->beginFrame();
    // Parts of the output that no camera covers stay opaque black.
    r->clear(Rgba8{0, 0, 0, 255});
    drawCameras(*r);
    drawImmediate(*r);
    drawOverlays(*r);
    // The viewport and clip of the last context would otherwise carry over into whatever uses the
    // renderer next.
    r->setViewport(std::nullopt);
    r->setClip(std::nullopt);
    textures_.endDrawnFrame();
    ++framesDrawn_;
    return true;
}

void RenderService::drawCameras(Renderer& r) {
    struct Item {
        int layer;
        int order;
        float distance;
        std::uint64_t created;
        Drawable* drawable;
        int objectLayer;
    };
    // Collected once and shared by all cameras; the distance stays 0 here because it depends on
    // the camera. The items hold plain pointers, so draw() must not destroy drawables.
    std::vector<Item> all;
    world_.forEachObject(false, [&](GameObject& g) {
        for (const auto& c : g.components()) {
            auto* d = dynamic_cast<Drawable*>(c.get());
            if (d && d->isActiveAndEnabled())
                all.push_back({d->sortingLayerIndex(), d->sortingOrder(), 0.f, d->instanceId(), d, g.layer()});
        }
        return true;
    });

    const glm::ivec2 out = r.outputSize();
    std::vector<Item> items;
    items.reserve(all.size());
    for (Camera* cam : Camera::allCameras(world_)) {
        const auto view = viewOf(*cam, out);
        if (!view) continue;
        ++stats_.cameras;
        // With other clear flags the camera draws over what earlier cameras left in its viewport.
        if (cam->clearFlags == CameraClearFlags::SolidColor) r.clear(toRgba8(cam->backgroundColor), view->viewport);
        // Such a camera has already been counted and has cleared its area. Writing the size test
        // as a negation also catches NaN.
        if (cam->cullingMask == 0 || !(cam->orthographicSize > 0)) continue;

        const Vec3 eye = cam->transform().position(), forward = cam->transform().forward();
        items.clear();
        for (const Item& it : all) {
            if (!cam->drawsLayer(it.objectLayer) || !it.drawable->drawnBy(*cam)) continue;
            Item copy = it;
            // This is the signed depth along the view, not the straight-line distance. With the
            // eye at z -10 looking along +z, an object at z 5 gets 15 and is drawn before one at z
            // 0, which gets 10, however far either is to the side.
            copy.distance = glm::dot(it.drawable->sortingPosition() - eye, forward);
            if (!std::isfinite(copy.distance)) copy.distance = 0;  // keeps the sort's ordering strict
            items.push_back(copy);
        }
        // std::sort is not stable, so the instance id as last key keeps equal drawables from
        // swapping places between frames.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.distance != b.distance) return a.distance > b.distance;  // farther first, behind
            return a.created < b.created;
        });

        RenderContext ctx(r, textures_, cam, view->viewport, view->worldToPixels);
        for (const Item& it : items) it.drawable->draw(ctx);
        // Flushed by hand because the destructor's flush would come after the draw calls have been
        // added up.
        ctx.flush();
        stats_.drawablesDrawn += static_cast<int>(items.size());
        stats_.drawCalls += ctx.drawCalls();
    }
}

void RenderService::drawImmediate(Renderer& r) {
    if (lastImmediate_.empty()) return;
    const glm::ivec2 out = r.outputSize();
    // One context serves the whole list, so neighbouring rectangles with the same texture can
    // share a draw call.
    RenderContext ctx(r, textures_, nullptr, PixelRect{0, 0, out.x, out.y}, screenToOutput(out.y));
    for (const ImmediateDraw& d : lastImmediate_) {
        const Rect& q = d.rect;
        // For a whole texture, with uvs (0, 0) to (1, 1), the bottom-left corner gets (0, 1),
        // since v is 0 at the top.
        ctx.drawQuad(d.texture,
                     {Vec3(q.x, q.y, 0), Vec3(q.x + q.width, q.y, 0), Vec3(q.x + q.width, q.y + q.height, 0),
                      Vec3(q.x, q.y + q.height, 0)},
                     {Vec2(d.uvTopLeft.x, d.uvBottomRight.y), d.uvBottomRight, Vec2(d.uvBottomRight.x, d.uvTopLeft.y),
                      d.uvTopLeft},
                     d.color);
    }
    ctx.flush();
    stats_.drawCalls += ctx.drawCalls();
}

void RenderService::drawOverlays(Renderer& r) {
    std::erase_if(overlays_, [](const Overlay& o) { return o.owner.object() == nullptr; });
    if (overlays_.empty()) return;
    struct Entry {
        OverlaySortKey key;
        int id;
    };
    std::vector<Entry> order;
    for (const Overlay& o : overlays_) {
        Component* owner = o.owner.get();
        if (!owner || !owner->isActiveAndEnabled()) continue;
        // The key is asked for once, before sorting, so it cannot change between comparisons. An
        // overlay without a key function sorts at layer 0, order 0.
        order.push_back({o.key ? o.key() : OverlaySortKey{}, o.id});
    }
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.key.sortingLayer != b.key.sortingLayer) return a.key.sortingLayer < b.key.sortingLayer;
        if (a.key.sortingOrder != b.key.sortingOrder) return a.key.sortingOrder < b.key.sortingOrder;
        return a.id < b.id;
    });
    const glm::ivec2 out = r.outputSize();
    for (const Entry& e : order) {
        // An earlier overlay may have removed this one, so it is looked up by id. The callable is
        // then copied, which lets an overlay remove itself while it runs.
        auto it = std::find_if(overlays_.begin(), overlays_.end(), [&](const Overlay& o) { return o.id == e.id; });
        if (it == overlays_.end()) continue;
        auto draw = it->draw;
        // A context of its own means a clip left set by one overlay is lifted before the next, at
        // the price that overlays never share a batch.
        RenderContext ctx(r, textures_, nullptr, PixelRect{0, 0, out.x, out.y}, screenToOutput(out.y));
        draw(ctx);
        ctx.flush();
        stats_.drawCalls += ctx.drawCalls();
    }
}

// The result refers to a member that the next capture overwrites, so copy it to compare two
// frames. Without a renderer, or when reading back fails, it is an empty frame, which is what
// screenshot tests for.
const FramePixels& RenderService::capture() {
    if (!drawNow()) {
        capture_ = {};
        return capture_;
    }
    if (!renderer_->readPixels(capture_.rgba, capture_.width, capture_.height)) capture_ = {};
    return capture_;
}

bool RenderService::screenshot(const std::string& path) {
    const FramePixels& px = capture();
    if (px.rgba.empty()) {
        log::error("screenshot: nothing to write to ", path, " (no renderer)");
        return false;
    }
    return savePng(path, px.rgba, px.width, px.height);
}

// ------------------------------------------------------------------ immediate mode

int RenderService::addImmediatePass(Component& owner, std::function<void()> pass) {
    // Passes and overlays draw from the same counter, so an id is never shared between the two
    // lists.
    const int id = nextId_++;
    passes_.push_back({id, Ref<Component>(&owner), std::move(pass)});
    return id;
}

void RenderService::removeImmediatePass(int id) {
    // An id that is unknown or already removed changes nothing.
    std::erase_if(passes_, [&](const Pass& p) { return p.id == id; });
}

void RenderService::drawTexture(Rect screenRect, std::shared_ptr<const Texture> texture, Color color, int depth) {
    // The pointer is read before the move empties the shared_ptr. The entry then keeps the texture
    // alive for later captures of the same frame, even if the caller lets go of it.
    const Texture* raw = texture.get();
    pending_.push_back({depth, sequence_++, screenRect, raw, std::move(texture), {0, 0}, {1, 1}, color});
}

void RenderService::drawFullScreen(std::shared_ptr<const Texture> texture, Color color, int depth) {
    // The size is taken when the rectangle is queued, not when it is drawn.
    const Screen& s = Screen::of(world_);
    drawTexture(Rect{0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())}, std::move(texture), color,
                depth);
}

void RenderService::drawSprite(Rect screenRect, std::string_view sprite, Color color, int depth) {
    // Atlas frames live as long as the cache, so the draw can hold a plain pointer.
    const SpriteFrame& f = textures_.sprite(sprite);
    pending_.push_back({depth, sequence_++, screenRect, f.texture, nullptr, f.uvTopLeft, f.uvBottomRight, color});
}

// ------------------------------------------------------------------ overlays

int RenderService::addOverlayDrawer(Component& owner, std::function<void(RenderContext&)> draw,
                                    std::function<OverlaySortKey()> key) {
    const int id = nextId_++;
    overlays_.push_back({id, Ref<Component>(&owner), std::move(draw), std::move(key)});
    return id;
}

void RenderService::removeOverlayDrawer(int id) {
    // Removing during drawOverlays is possible because its sorted list holds ids, not pointers
    // into overlays_.
    std::erase_if(overlays_, [&](const Overlay& o) { return o.id == id; });
}

}  // namespace engine
