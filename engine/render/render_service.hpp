#pragma once
// The render service: draws the frame at step 8 of the loop. Cameras by depth, each with its
// drawables sorted (see drawable.hpp); then the immediate-mode passes (full-screen textures at
// a depth, for fades); then the overlay drawers (screen-space UI canvases).
//
// Headless (tests, --headless, QA scripts) the service draws only when pixels are asked for
// (capture(), screenshot()), into a HeadlessRenderer the size of the Screen, made on first
// use; immediate passes still run every frame, since fades advance in them. With a window the
// app hands over the window's renderer and every frame is drawn and shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/renderer.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

class Component;
class HeadlessRenderer;
class RenderContext;

/// A read-back frame: RGBA, top row first.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// Pixel at (x, y) from the top left; transparent black outside.
    [[nodiscard]] Rgba8 at(int x, int y) const;
    /// Pixel at screen (x, y): from the bottom left, y up, as cameras count.
    [[nodiscard]] Rgba8 atScreen(int x, int y) const { return at(x, height - 1 - y); }
};

/// Where an overlay drawer sits among the others: by sorting layer, then order.
struct OverlaySortKey {
    int sortingLayer = 0;
    int sortingOrder = 0;
};

class RenderService : public Service {
public:
    explicit RenderService(World& world);
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    /// The world's render service; made on first use for worlds without an Engine.
    static RenderService& of(World& world);

    [[nodiscard]] TextureCache& textures() { return textures_; }

    // ---- backend
    /// Draws through `renderer` from now on (a window's); each frame drawn in the loop is
    /// presented. nullptr goes back to a headless renderer made when needed.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    /// The renderer in use; a headless one the size of the Screen is made when there is none.
    /// nullptr only if none could be made (logged).
    Renderer* renderer();
    /// Draw every frame (a window, or a run that records); otherwise only when pixels are asked for.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    [[nodiscard]] bool drawsEveryFrame() const { return drawEveryFrame_; }

    // ---- the frame
    void render() override;
    /// Draws the current state now: cameras, the last frame's immediate passes, overlays.
    /// False when there is no renderer.
    bool drawNow();
    /// The pixels of the current frame (drawn now, as the last frame showed it).
    const FramePixels& capture();
    /// Writes the current frame as a PNG. False, with a log line, when it cannot.
    bool screenshot(const std::string& path);

    // ---- immediate mode (drawn after every camera, before overlays)
    /// Calls `pass` in every frame's render step while `owner` is active and enabled; the pass
    /// draws with drawTexture / drawFullScreen. Dropped once the owner is destroyed.
    int addImmediatePass(Component& owner, std::function<void()> pass);
    void removeImmediatePass(int id);
    /// Queues a texture (nullptr = plain colour) over a screen rectangle (pixels, bottom-left
    /// origin) for this frame. A lower depth is drawn later, on top.
    void drawTexture(Rect screenRect, std::shared_ptr<const Texture> texture, Color color, int depth);
    /// Same, over the whole screen.
    void drawFullScreen(std::shared_ptr<const Texture> texture, Color color, int depth);
    /// Same with an atlas sprite (stretched over the rectangle).
    void drawSprite(Rect screenRect, std::string_view sprite, Color color, int depth);

    // ---- overlays (screen-space canvases): drawn last, world units = screen pixels
    /// Calls `draw` after everything else each drawn frame while `owner` is active and enabled,
    /// in order of `key` (then of registration). Dropped once the owner is destroyed.
    int addOverlayDrawer(Component& owner, std::function<void(RenderContext&)> draw,
                         std::function<OverlaySortKey()> key = {});
    void removeOverlayDrawer(int id);

    // ---- numbers of the last drawn frame
    struct Stats {
        int cameras = 0;
        int drawablesDrawn = 0;
        int drawCalls = 0;
    };
    [[nodiscard]] const Stats& lastStats() const { return stats_; }
    /// How many frames were really drawn (not only passed).
    [[nodiscard]] int framesDrawn() const { return framesDrawn_; }

private:
    struct ImmediateDraw {
        int depth;
        std::uint64_t sequence;
        Rect rect;
        const Texture* texture;
        std::shared_ptr<const Texture> keep;
        Vec2 uvTopLeft, uvBottomRight;
        Color color;
    };
    struct Pass {
        int id;
        Ref<Component> owner;
        std::function<void()> fn;
    };
    struct Overlay {
        int id;
        Ref<Component> owner;
        std::function<void(RenderContext&)> draw;
        std::function<OverlaySortKey()> key;
    };
    void runImmediatePasses();
    void drawCameras(Renderer& r);
    void drawImmediate(Renderer& r);
    void drawOverlays(Renderer& r);

    World& world_;
    TextureCache textures_;
    Callback<Scene&> sceneLoaded_;  // lets go of the last scene's atlas pages
    std::unique_ptr<Renderer> renderer_;
    HeadlessRenderer* headless_ = nullptr;
    bool drawEveryFrame_ = false;
    bool rendererFailed_ = false;
    std::vector<Pass> passes_;
    std::vector<Overlay> overlays_;
    std::vector<ImmediateDraw> pending_;
    std::vector<ImmediateDraw> lastImmediate_;
    std::uint64_t sequence_ = 0;
    int nextId_ = 1;
    FramePixels capture_;
    Stats stats_;
    int framesDrawn_ = 0;
};

}  // namespace engine
