/*
 * Runs full-screen fades as a small state machine on alpha: the immediate pass moves alpha and
 * draws, while update() watches for exactly 1 (covered) and exactly 0 (gone) and fires the
 * callbacks. BeginFade() starts a fade and fadeDir decides which way it goes. In FadeTransition
 * the direction is turned by the scene notices, or by forceFadeIn() when local;
 * FadeLocalTransition turns by itself at full cover.
 */
#include "game/shell/fade_transition.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"

// ------------------------------------------------------------------ drawing

FadeDrawing::FadeDrawing(const FadeDrawing& o)
    : Behaviour(o),
      fadeOutTexture(o.fadeOutTexture),
      color(o.color),
      fadeSpeed(o.fadeSpeed),
      alpha(o.alpha),
      drawDepth(o.drawDepth),
      fadeDir(o.fadeDir),
      curtain(o.curtain) {}

void FadeDrawing::awake() {
    // Each instance owns one pass. The copy constructor leaves passId_ out, so a copy registers
    // its own and never removes the original's.
    passId_ = engine::RenderService::of(world()).addImmediatePass(*this, [this] { pass(); });
}

void FadeDrawing::onDestroy() {
    if (passId_) engine::RenderService::of(world()).removeImmediatePass(passId_);
    passId_ = 0;
}

void FadeDrawing::pass() {
    // The clamp lands on exactly 0 or 1, which the equality tests in update() rely on. At the
    // default speed of 0.8, a cover starting from 0.01 takes 0.99 / 0.8, about 1.24 seconds.
    alpha = std::clamp(alpha + fadeSpeed * static_cast<float>(fadeDir) * world().time().deltaTime(), 0.f, 1.f);
    engine::Color c = color;
    c.a = alpha;
    auto& render = engine::RenderService::of(world());
    if (fadeOutTexture.empty()) {
        render.drawFullScreen(nullptr, c, drawDepth);
    } else {
        const auto size = engine::Screen::of(world()).size();
        render.drawSprite({0, 0, static_cast<float>(size.x), static_cast<float>(size.y)}, fadeOutTexture, c, drawDepth);
    }
}

// ------------------------------------------------------------------ FadeTransition

FadeTransition::FadeTransition(const FadeTransition& o)
    : FadeDrawing(o),
      isLocal(o.isLocal),
      isActive(o.isActive),
      isComplete(o.isComplete),
      fadeOutCallback(o.fadeOutCallback),
      fadeCompleteCallback(o.fadeCompleteCallback) {}

void FadeTransition::awake() {
    FadeDrawing::awake();
    // These two notices tell a scene-carrying fade when to uncover; onDestroy() must remove the
    // same bindings, or the scene service would keep calling a destroyed fade.
    world().scenes().sceneLoaded.add(bind(&FadeTransition::sceneLoaded));
    world().scenes().sceneLoadFailed.add(bind(&FadeTransition::sceneLoadFailed));
}

void FadeTransition::onDestroy() {
    world().scenes().sceneLoaded.remove(bind(&FadeTransition::sceneLoaded));
    world().scenes().sceneLoadFailed.remove(bind(&FadeTransition::sceneLoadFailed));
    FadeDrawing::onDestroy();
}

void FadeTransition::start() {
    // A fade begun before its first frame (a copy made and started at once) keeps running.
    if (!isActive) gameObject().setActive(false);
}

bool FadeTransition::BeginFade() {
    if (isActive) return false;
    gameObject().setActive(true);
    isActive = true;
    // Not 0, because update() takes an active fade at alpha 0 for a finished one and would end it
    // at once.
    alpha = 0.01f;
    // Only a local fade is used again, so only it needs its flags rewound; the other kind runs
    // once from its initial values.
    if (isLocal) {
        isComplete = false;
        fadeDir = 1;
    }
    return true;
}

void FadeTransition::forceFadeIn() {
    // A scene-carrying fade ignores this and uncovers when the load succeeds or fails.
    if (isLocal) fadeDir = -1;
}

void FadeTransition::update() {
    // Alpha can rest at 1 for many frames; isComplete lets this block run once per cover.
    if (alpha == 1.f && !isComplete) {
        // Must come before the callback, which may load the scene that would otherwise take this
        // object with it.
        if (!isLocal) world().dontDestroyOnLoad(&gameObject());
        isComplete = true;  // first: a load refused inside the callback finds the fade covered
        if (fadeOutCallback.valid()) fadeOutCallback();
    }
    if (alpha == 0.f && isActive) {
        if (!isLocal) {
            world().destroy(&gameObject());
        } else {
            // The fade is idle and hidden before the callback runs, so the callback may call
            // BeginFade() again without having it undone.
            isActive = false;
            gameObject().setActive(false);
            if (fadeCompleteCallback.valid()) fadeCompleteCallback();
        }
    }
}

void FadeTransition::sceneLoaded(engine::Scene&) {
    // Only a load under a running fade: the notice of the fade's own scene (it goes out after
    // the scene's objects wake) would otherwise turn every later fade of that scene around.
    if (!isLocal && isActive) fadeDir = -1;
}

// Needs isComplete as well as isActive, so that a refusal arriving while the screen is still being
// covered does not turn the fade back early.
void FadeTransition::sceneLoadFailed(const std::string&) {
    // The load it covered for was refused and the old scene stays: show it again rather than
    // leave the screen covered for good.
    if (!isLocal && isActive && isComplete) fadeDir = -1;
}

// ------------------------------------------------------------------ FadeLocalTransition

void FadeLocalTransition::start() {
    if (isActive) return;  // begun before its first frame
    gameObject().setActive(false);
    isActive = false;
    isFadeComplete = true;
}

bool FadeLocalTransition::BeginFade() {
    if (isActive) return false;
    gameObject().setActive(true);
    isActive = true;
    isFullFade = false;
    fadeDir = 1;
    // Above 0 for the same reason as in FadeTransition. At the default speed covering takes 0.9 /
    // 0.8 = 1.125 seconds and uncovering 1 / 0.8 = 1.25.
    alpha = 0.1f;
    isFadeComplete = false;
    return true;
}

void FadeLocalTransition::update() {
    if (alpha == 1.f && !isFullFade) {
        // isActive is still true here, so a BeginFade() made inside this callback is refused.
        if (fadeOutCallback.valid()) fadeOutCallback();
        isFullFade = true;
        fadeDir = -1;
    }
    if (alpha == 0.f && isActive) {
        isActive = false;
        gameObject().setActive(false);
        isFadeComplete = true;
        if (fadeCompleteCallback.valid()) fadeCompleteCallback();
    }
}

// ------------------------------------------------------------------ registration

namespace game {
namespace {
// For an inherited member &T::color has the type of a FadeDrawing member pointer, so the field
// types are spelled out rather than deduced.
template <typename T>
void drawingFields(engine::TypeBuilder<T>& b) {
    // Members of the shared base, named through the derived type.
    b.template field<std::string>("fadeOutTexture", &T::fadeOutTexture)
        .template field<engine::Color>("color", &T::color)
        .template field<float>("fadeSpeed", &T::fadeSpeed)
        .template field<float>("alpha", &T::alpha)
        .template field<int>("drawDepth", &T::drawDepth)
        .template field<int>("fadeDir", &T::fadeDir)
        .template field<engine::Ref<engine::GameObject>>("curtain", &T::curtain);
}
}  // namespace

void registerFades(engine::TypeRegistry& registry) {
    auto fade = registry.add<FadeTransition>("FadeTransition");
    drawingFields(fade);
    // The callbacks are exposed only as whether they are set.
    fade.field("isLocal", &FadeTransition::isLocal)
        .field("isActive", &FadeTransition::isActive)
        .field("isComplete", &FadeTransition::isComplete)
        .property<bool>("fadeOutCallback", [](const FadeTransition& f) { return f.fadeOutCallback.valid(); }, nullptr)
        .property<bool>("fadeCompleteCallback",
                        [](const FadeTransition& f) { return f.fadeCompleteCallback.valid(); }, nullptr)
        .op("BeginFade", &FadeTransition::BeginFade)
        .op("forceFadeIn", &FadeTransition::forceFadeIn);
    auto local = registry.add<FadeLocalTransition>("FadeLocalTransition");
    drawingFields(local);
    // Here isComplete is an operation meaning that no fade runs, whereas FadeTransition's field of
    // that name means full cover was reached.
    local.field("isActive", &FadeLocalTransition::isActive)
        .field("isFullFade", &FadeLocalTransition::isFullFade)
        .field("isFadeComplete", &FadeLocalTransition::isFadeComplete)
        .op("BeginFade", &FadeLocalTransition::BeginFade)
        .op("forceFadeIn", &FadeLocalTransition::forceFadeIn)
        .op("isComplete", &FadeLocalTransition::isComplete);
}
}  // namespace game
