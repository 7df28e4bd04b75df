#pragma once
// Full-screen fades drawn through the immediate pass. FadeTransition covers, reports full cover
// once, and either carries a scene change (it survives the load and uncovers the new scene, then
// destroys itself) or, local, waits covered for forceFadeIn() and is reused. FadeLocalTransition
// covers and uncovers at once, in place.
//
// Alpha advances in the immediate pass, which the engine runs once per frame (screenshots replay
// the last frame's drawing without advancing), so a fade's length is the same in every run.
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

/// What both fades share: the fields of the drawing and the pass that advances and draws.
class FadeDrawing : public engine::Behaviour {
public:
    /// Atlas sprite drawn over the whole screen; "" draws `color` as a plain cover.
    std::string fadeOutTexture;
    /// The drawing colour: its red, green and blue are kept, alpha follows the fade.
    engine::Color color{0, 0, 0, 1};
    /// Change of alpha per second.
    float fadeSpeed = 0.8f;
    float alpha = 0;
    /// Depth of the pass; lower is drawn later, in front.
    int drawDepth = -1000;
    /// +1 covering, -1 uncovering.
    int fadeDir = 1;
    /// Not used by the logic; scene data may point at the covered object.
    engine::Ref<engine::GameObject> curtain;

    FadeDrawing() = default;
    FadeDrawing(const FadeDrawing& o);
    void awake() override;
    void onDestroy() override;

private:
    void pass();
    int passId_ = 0;
};

class FadeTransition : public FadeDrawing {
public:
    using FadeOutCallback = engine::Callback<>;
    /// false: carries a scene change and destroys itself at the end; true: stays and is reused.
    bool isLocal = false;
    bool isActive = false;
    bool isComplete = false;
    FadeOutCallback fadeOutCallback;
    FadeOutCallback fadeCompleteCallback;

    FadeTransition() = default;
    FadeTransition(const FadeTransition& o);
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// Starts covering; false when a fade is already running.
    bool BeginFade();
    /// A local fade uncovers (it stays covered until this is called).
    void forceFadeIn();
    void onFadeOut(FadeOutCallback callback) { fadeOutCallback = std::move(callback); }
    void onFadeComplete(FadeOutCallback callback) { fadeCompleteCallback = std::move(callback); }

private:
    void sceneLoaded(engine::Scene& scene);
    void sceneLoadFailed(const std::string& name);
};

class FadeLocalTransition : public FadeDrawing {
public:
    using FadeOutCallback = engine::Callback<>;
    bool isActive = false;
    /// Full cover has been reached in this fade.
    bool isFullFade = false;
    /// No fade is running.
    bool isFadeComplete = true;
    FadeOutCallback fadeOutCallback;
    FadeOutCallback fadeCompleteCallback;

    void start() override;
    void update() override;

    bool BeginFade();
    /// Uncovers early.
    void forceFadeIn() { fadeDir = -1; }
    void onFadeOut(FadeOutCallback callback) { fadeOutCallback = std::move(callback); }
    void onFadeComplete(FadeOutCallback callback) { fadeCompleteCallback = std::move(callback); }
    [[nodiscard]] bool isComplete() const { return isFadeComplete; }
};

namespace game {
void registerFades(engine::TypeRegistry& registry);
}
