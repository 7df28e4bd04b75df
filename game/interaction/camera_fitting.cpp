/*
 * Fits orthographic cameras to the current screen and reports where the fitted picture lies in
 * pixels. The landscape, portrait and fixed-ratio components refit in update() when the screen
 * size differs from the one they stored, while the width and density cameras recompute in each
 * update(). CameraRatio has no update(): SetCamera() applies a static ratio to a static camera,
 * and the pixel and mouse helpers read back the viewport it left. The visible height is twice
 * orthographicSize, hence the final halving in the size formulas.
 */
#include "game/interaction/camera_fitting.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/screen.hpp"
#include "engine/tween/tween.hpp"

namespace {

// Halves go to the even neighbour (the default rounding mode), as the fitting rules want.
int roundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

glm::ivec2 screenOf(engine::World& w) { return engine::Screen::of(w).size(); }

constexpr engine::Rect kFull{0, 0, 1, 1};

// Tweens targetWidth to `target` over `time` through the tween library, storing the tweened
// value truncated toward zero at each step.
void tweenTargetWidth(engine::Component& owner, int& field, int target, float time) {
    // Both lambdas outlive this call and keep a raw pointer into the component, so the field must
    // belong to `owner`, which is handed to the tween with them.
    int* f = &field;
    engine::tween::to(&owner, [f] { return static_cast<float>(*f); },
                      [f](float v) { *f = static_cast<int>(v); }, static_cast<float>(target), time);
}

}  // namespace

// ------------------------------------------------------------------ landscape

void AdaptativeCameraLandscape::awake() { camera = gameObject().getComponent<engine::Camera>(); }

// Works from r, the screen's aspect divided by 16:9: above 1 is wider, 0.75 is 4:3. The stored
// size starts at 0 x 0, so the first update with a real screen does the fit.
void AdaptativeCameraLandscape::update() {
    const glm::ivec2 s = screenOf(world());
    if (s.x == ScreenSizeX && s.y == ScreenSizeY) return;
    if (!camera) camera = gameObject().getComponent<engine::Camera>();
    // Leaves before the size is stored, so the fit is tried again at the next update until a
    // camera turns up.
    if (!camera) return;
    const float W = static_cast<float>(s.x), H = static_cast<float>(s.y);
    const float r = (W / H) / 1.7777778f;
    if (r > 1) {
        // The integer division comes first, so the width counts in whole sixteenths: 1920 gives
        // 120 * 9 = 1080, a size of 5.4, and 1930 gives 1080 as well.
        height = (targetWidth / 16) * 9;
        camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
        // Beyond 2:1 side bars take over. At 2560x1080 r is about 1.333, so the view is 0.844 of
        // the width, starting at 0.078, which makes it 2160 pixels wide.
        camera->rect = r > 1.125f ? engine::Rect{(1 - 1.125f / r) / 2, 0, 1.125f / r, 1} : kFull;
    } else {
        height = roundEven(static_cast<float>(targetWidth) / W * H);
        if (r <= 0.75f) {
            // The size shrinks by the same factor as the viewport, which keeps the visible width.
            // At 1080x1080 r is 0.5625 and height 1920, so the size is 7.2 and the view covers
            // 0.75 of the screen height from 0.125 up: 14.4 units tall, 19.2 wide.
            camera->orthographicSize = r * static_cast<float>(height) / 0.75f / pixelsToUnits / 2;
            camera->rect = {0, (1 - r / 0.75f) / 2, 1, r / 0.75f};
        } else {
            camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
            camera->rect = kFull;
        }
    }
    ScreenSizeX = s.x;
    ScreenSizeY = s.y;
}

void AdaptativeCameraLandscape::setTargetWidth(int newTargetWidth, float time) {
    tweenTargetWidth(*this, targetWidth, newTargetWidth, time);
}

// ------------------------------------------------------------------ portrait

void AdaptativeCameraPortrait::awake() { camera = gameObject().getComponent<engine::Camera>(); }

// Here r is turned over, 9:16 divided by the screen's aspect, so above 1 means taller than 9:16
// and 0.75 means 3:4.
void AdaptativeCameraPortrait::update() {
    const glm::ivec2 s = screenOf(world());
    if (s.x == ScreenSizeX && s.y == ScreenSizeY) return;
    if (!camera) camera = gameObject().getComponent<engine::Camera>();
    if (!camera) return;
    const float W = static_cast<float>(s.x), H = static_cast<float>(s.y);
    const float r = 0.5625f / (W / H);
    if (r > 1) {
        height = roundEven(static_cast<float>(targetWidth) * H / W);
        if (r > 1.125f) {
            // From r = 1.125 (1:2) on, bars take the extra height. At 1080x2400 r is 1.25 and
            // height 2400, so the size is 2400 * 0.9 / 100 / 2 = 10.8 and the view covers 0.9 of
            // the screen from 0.05 up, still 10.8 units across.
            camera->orthographicSize = static_cast<float>(height) * 1.125f / r / pixelsToUnits / 2;
            camera->rect = {0, (1 - 1.125f / r) / 2, 1, 1.125f / r};
        } else {
            camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
            camera->rect = kFull;
        }
    } else {
        // The constant 1920, whatever targetWidth says: portrait scenes are 19.2 units tall.
        camera->orthographicSize = 1920.f / pixelsToUnits / 2;
        // From 3:4 on, side bars hold the view at 3:4: 1080x1080 has r = 0.5625, so the view is
        // 0.75 of the width and starts at 0.125.
        camera->rect = r <= 0.75f ? engine::Rect{(1 - r / 0.75f) / 2, 0, r / 0.75f, 1} : kFull;
    }
    ScreenSizeX = s.x;
    ScreenSizeY = s.y;
}

// targetWidth is read just for screens taller than 9:16, and there at the next change of screen
// size; on wider ones the tween leaves the picture alone.
void AdaptativeCameraPortrait::setTargetWidth(int newTargetWidth, float time) {
    tweenTargetWidth(*this, targetWidth, newTargetWidth, time);
}

// ------------------------------------------------------------------ fixed ratio

void FixedCameraRatio::awake() { camera = gameObject().getComponent<engine::Camera>(); }

// Same r as the landscape fit, but side bars begin at 1.2, and the default width of 1770 gives 110
// * 9 = 990, a size of 4.95.
void FixedCameraRatio::update() {
    const glm::ivec2 s = screenOf(world());
    if (s.x == ScreenSizeX && s.y == ScreenSizeY) return;
    if (!camera) camera = gameObject().getComponent<engine::Camera>();
    if (!camera) return;
    const float W = static_cast<float>(s.x), H = static_cast<float>(s.y);
    const float r = (W / H) / 1.7777778f;
    engine::log::info(r);
    if (r > 1) {
        height = (targetWidth / 16) * 9;
        camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
        engine::log::info("Largo");
        camera->rect = r > 1.2f ? engine::Rect{(1 - 1.2f / r) / 2, 0, 1.2f / r, 1} : kFull;
    } else {
        engine::log::info("Ancho");
        if (r <= 0.75f) {
            // From 4:3 downwards the height no longer depends on the screen. 1770 * 0.75 is
            // 1327.5, a tie that roundEven takes to 1328, for a size of 6.64.
            height = roundEven(static_cast<float>(targetWidth) * 0.75f);
            camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
            camera->rect = {0, (0.75f - r) / 2, 1, 1 - (0.75f - r)};
        } else {
            height = roundEven(static_cast<float>(targetWidth) / W * H);
            camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
            camera->rect = kFull;
        }
    }
    ScreenSizeX = s.x;
    ScreenSizeY = s.y;
}

void FixedCameraRatio::setTargetWidth(int newTargetWidth, float time) {
    tweenTargetWidth(*this, targetWidth, newTargetWidth, time);
}

// ------------------------------------------------------------------ scale width, pixel density

void ScaleWidthCamera::awake() { camera = gameObject().getComponent<engine::Camera>(); }

// There is no size check, so a running targetWidth tween shows as a gradual zoom. With 640 on a
// 1920x1080 screen the height is 360 and the size 1.8, or 6.4 units across.
void ScaleWidthCamera::update() {
    if (!camera) camera = gameObject().getComponent<engine::Camera>();
    if (!camera) return;
    const glm::ivec2 s = screenOf(world());
    height = roundEven(static_cast<float>(targetWidth) / static_cast<float>(s.x) * static_cast<float>(s.y));
    camera->orthographicSize = static_cast<float>(height) / pixelsToUnits / 2;
}

void ScaleWidthCamera::setTargetWidth(int newTargetWidth, float time) {
    tweenTargetWidth(*this, targetWidth, newTargetWidth, time);
}

void PixelDensityCamera::awake() { camera = gameObject().getComponent<engine::Camera>(); }

void PixelDensityCamera::update() {
    if (!camera) camera = gameObject().getComponent<engine::Camera>();
    if (!camera) return;
    camera->orthographicSize = static_cast<float>(screenOf(world()).y) / pixelsToUnits / 2;
}

// ------------------------------------------------------------------ camera ratio

float CameraRatio::wantedAspectRatio = 1.7777778f;
engine::Ref<engine::Camera> CameraRatio::cam;
engine::Ref<engine::Camera> CameraRatio::backgroundCam;

void CameraRatio::awake() {
    engine::Camera* c = gameObject().getComponent<engine::Camera>();
    if (!c) c = engine::Camera::main(world());
    // Stored even when null, so a camera from an earlier awake() is not kept and the helpers below
    // fall back to the full viewport.
    cam = engine::Ref<engine::Camera>(c);
    if (!c) {
        engine::log::error("No camera available");
        return;
    }
    wantedAspectRatio = _wantedAspectRatio;
    SetCamera();
}

// Has to be called again after the screen or wantedAspectRatio changes. A later awake() that finds
// a camera overwrites a ratio set directly.
void CameraRatio::SetCamera() {
    engine::Camera* c = cam.get();
    if (!c) return;
    engine::World& w = c->world();
    const glm::ivec2 s = screenOf(w);
    const float current = static_cast<float>(s.x) / static_cast<float>(s.y);
    auto twoDecimals = [](float v) { return std::trunc(v * 100.f) / 100.f; };
    // Truncating to two decimals lets near matches pass as equal: 1366x768 is 1.7786, which
    // becomes 1.77 just like 1.7777778, so no hairline bars appear.
    if (twoDecimals(current) == twoDecimals(wantedAspectRatio)) {
        c->rect = kFull;
        // Without bars there is nothing to paint behind the view; clearing the reference lets a
        // later call create a new background camera.
        if (engine::Camera* bg = backgroundCam.get()) w.destroy(&bg->gameObject());
        backgroundCam = {};
        return;
    }
    if (wantedAspectRatio < current) {  // too wide: bars left and right
        // At 2560x1080 with 16:9 wanted, 1.7778 / 2.3704 = 0.75, so inset is 0.25 and the view is
        // 1920 pixels wide with 0.125 of the screen on either side.
        const float inset = 1 - wantedAspectRatio / current;
        c->rect = {inset / 2, 0, 1 - inset, 1};
    } else {  // too tall: bars above and below
        const float inset = 1 - current / wantedAspectRatio;
        c->rect = {0, inset / 2, 1, 1 - inset};
    }
    // An existing background camera is reused. It clears to black and, with an empty culling mask,
    // draws no objects, so the bars hold no stale pixels.
    if (!backgroundCam) {
        engine::GameObject* g = w.createObject("BackgroundCam");
        auto* bg = g->addComponent<engine::Camera>();
        bg->depth = static_cast<float>(std::numeric_limits<int>::min());  // before every other camera
        bg->clearFlags = engine::CameraClearFlags::SolidColor;
        bg->backgroundColor = engine::Color(0, 0, 0, 1);
        bg->cullingMask = 0;
        backgroundCam = engine::Ref<engine::Camera>(bg);
    }
}

namespace {
engine::Rect fittedRect() {
    engine::Camera* c = CameraRatio::cam.get();
    return c ? c->rect : kFull;
}
glm::vec2 fittedScreen() {
    engine::Camera* c = CameraRatio::cam.get();
    engine::World* w = c ? &c->world() : engine::World::current();
    if (!w) return {1920, 1080};
    const glm::ivec2 s = screenOf(*w);
    return {static_cast<float>(s.x), static_cast<float>(s.y)};
}
}  // namespace

// These four getters drop fractions of a pixel, while screenRect() keeps them. For 16:9 on
// 1024x768 they give height 576, width 1024 and offsets 0 and 96.
int CameraRatio::screenHeight() { return static_cast<int>(fittedRect().height * fittedScreen().y); }
int CameraRatio::screenWidth() { return static_cast<int>(fittedRect().width * fittedScreen().x); }
int CameraRatio::xOffset() { return static_cast<int>(fittedRect().x * fittedScreen().x); }
int CameraRatio::yOffset() { return static_cast<int>(fittedRect().y * fittedScreen().y); }

engine::Rect CameraRatio::screenRect() {
    const engine::Rect r = fittedRect();
    const glm::vec2 s = fittedScreen();
    return {r.x * s.x, r.y * s.y, r.width * s.x, r.height * s.y};
}

// Not clamped, so the result can be negative: with a lower bar of 96 pixels, a mouse at y = 50
// gives -46.
engine::Vec3 CameraRatio::mousePosition() {
    engine::World* w = engine::World::current();
    engine::InputState* in = w ? w->service<engine::InputState>() : nullptr;
    const glm::vec2 m = in ? in->mousePosition() : glm::vec2(0, 0);
    return {m.x - static_cast<float>(xOffset()), m.y - static_cast<float>(yOffset()), 0};
}

// Stays in whole-screen pixels, unlike mousePosition(). With the view from y = 96 to 672, a
// pointer at 50 becomes 96 and one at 700 becomes 672. Without an input service the view's
// lower-left corner comes back.
engine::Vec2 CameraRatio::guiMousePosition() {
    engine::World* w = engine::World::current();
    engine::InputState* in = w ? w->service<engine::InputState>() : nullptr;
    const glm::vec2 m = in ? in->pointer().position : glm::vec2(0, 0);
    const engine::Rect r = screenRect();
    return {std::clamp(m.x, r.x, r.x + r.width), std::clamp(m.y, r.y, r.y + r.height)};
}

// ------------------------------------------------------------------ background camera

void BackgroundCam::awake() {
    // The name is the marker: the survivor takes it below, and a BackgroundCam that awakes later
    // finds it and destroys its own object before renaming or persisting it.
    bool another = false;
    world().forEachObject(false, [&](engine::GameObject& g) {
        if (&g != &gameObject() && g.name() == "[BackgroundCamera]") another = true;
        return !another;
    });
    if (another) {
        world().destroy(&gameObject());
        return;
    }
    gameObject().setName("[BackgroundCamera]");
    world().dontDestroyOnLoad(&gameObject());
}

// ------------------------------------------------------------------ sorting and screen edge

void SetSortingLayer::start() {
    if (!MyRenderer) MyRenderer = engine::Ref<engine::Drawable>(gameObject().getComponent<engine::Drawable>());
    SetLayer();
}

void SetSortingLayer::SetLayer() {
    // Looks the drawable up itself when MyRenderer is empty, since SetLayer() can be called before
    // start() has filled it.
    engine::Drawable* r = MyRenderer ? MyRenderer.get() : gameObject().getComponent<engine::Drawable>();
    if (!r) return;
    r->setSortingLayerName(MySortingLayer);
    r->setSortingOrder(MySortingOrderInLayer);
}

void TakeOutGameObject::Right(engine::GameObject& object) {
    engine::World& w = object.world();
    engine::Camera* main = engine::Camera::main(w);
    if (!main) {
        engine::log::warning("TakeOutGameObject.Right: no main camera");
        return;
    }
    const glm::ivec2 s = screenOf(w);
    const float edge = main->screenToWorldPoint({static_cast<float>(s.x), static_cast<float>(s.y), 0}).x;
    const engine::Drawable* d = object.getComponent<engine::Drawable>();
    const float width = d ? d->bounds().size().x : 0.f;
    const engine::Vec3 p = object.transform().position();
    // The object's origin is what gets placed: with the edge at 9.6 and a width of 2 it lands at x
    // = 11.6. Without a drawable the width is 0 and the origin sits right on the edge.
    object.transform().setPosition({edge + width, p.y, p.z});
}

// ------------------------------------------------------------------ registration

namespace game {
void registerCameraFitting(engine::TypeRegistry& r) {
    r.add<AdaptativeCameraLandscape>("AdaptativeCameraLandscape")
        .field("targetWidth", &AdaptativeCameraLandscape::targetWidth)
        .field("pixelsToUnits", &AdaptativeCameraLandscape::pixelsToUnits)
        .field("height", &AdaptativeCameraLandscape::height)
        .field("camera", &AdaptativeCameraLandscape::camera)
        .field("ScreenSizeX", &AdaptativeCameraLandscape::ScreenSizeX)
        .field("ScreenSizeY", &AdaptativeCameraLandscape::ScreenSizeY)
        .op("setTargetWidth", &AdaptativeCameraLandscape::setTargetWidth);
    r.add<AdaptativeCameraPortrait>("AdaptativeCameraPortrait")
        .field("targetWidth", &AdaptativeCameraPortrait::targetWidth)
        .field("pixelsToUnits", &AdaptativeCameraPortrait::pixelsToUnits)
        .field("height", &AdaptativeCameraPortrait::height)
        .field("camera", &AdaptativeCameraPortrait::camera)
        .field("ScreenSizeX", &AdaptativeCameraPortrait::ScreenSizeX)
        .field("ScreenSizeY", &AdaptativeCameraPortrait::ScreenSizeY)
        .op("setTargetWidth", &AdaptativeCameraPortrait::setTargetWidth);
    r.add<FixedCameraRatio>("FixedCameraRatio")
        .field("targetWidth", &FixedCameraRatio::targetWidth)
        .field("pixelsToUnits", &FixedCameraRatio::pixelsToUnits)
        .field("height", &FixedCameraRatio::height)
        .field("camera", &FixedCameraRatio::camera)
        .field("ScreenSizeX", &FixedCameraRatio::ScreenSizeX)
        .field("ScreenSizeY", &FixedCameraRatio::ScreenSizeY)
        .op("setTargetWidth", &FixedCameraRatio::setTargetWidth);
    r.add<ScaleWidthCamera>("ScaleWidthCamera")
        .field("targetWidth", &ScaleWidthCamera::targetWidth)
        .field("pixelsToUnits", &ScaleWidthCamera::pixelsToUnits)
        .field("height", &ScaleWidthCamera::height)
        .field("camera", &ScaleWidthCamera::camera)
        .op("setTargetWidth", &ScaleWidthCamera::setTargetWidth);
    r.add<PixelDensityCamera>("PixelDensityCamera")
        .field("pixelsToUnits", &PixelDensityCamera::pixelsToUnits)
        .field("camera", &PixelDensityCamera::camera);
    r.add<CameraRatio>("CameraRatio")
        .field("_wantedAspectRatio", &CameraRatio::_wantedAspectRatio)
        .staticField("wantedAspectRatio", &CameraRatio::wantedAspectRatio)
        .staticField("cam", &CameraRatio::cam)
        .staticField("backgroundCam", &CameraRatio::backgroundCam)
        .op("SetCamera", 0, [](CameraRatio&, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
            // SetCamera() is static, so the instance and the arguments go unused and the operation
            // returns a null value.
            CameraRatio::SetCamera();
            return nullptr;
        });
    r.add<BackgroundCam>("BackgroundCam");
    r.add<SetSortingLayer>("SetSortingLayer")
        .field("MyRenderer", &SetSortingLayer::MyRenderer)
        .field("MySortingLayer", &SetSortingLayer::MySortingLayer)
        .field("MySortingOrderInLayer", &SetSortingLayer::MySortingOrderInLayer)
        .op("SetLayer", &SetSortingLayer::SetLayer);
    r.add<SortingLayerUtility>("SortingLayerUtility");
    r.add<TagsAndLayers>("TagsAndLayers");
}
}  // namespace game
