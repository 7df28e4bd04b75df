#pragma once
// The start-up scene: the intro clip plays while the home is loaded behind it. Intro prepares
// and plays the clip on its object and starts LoadIntro's sequence once the clip is prepared;
// LoadIntro shows the "Loading" line with its dot cycle from 5.75 s and starts the background
// load of the home half a second later; the engine switches the moment the load is done.
#include <memory>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class AsyncOperation;
class Text;
class VideoPlayer;
}  // namespace engine

class LoadIntro : public engine::Behaviour {
public:
    /// Index in the scene list of the scene to load (the home).
    int scene = 1;
    engine::Ref<engine::Text> LoadingText;
    /// The intro clip has reached its end.
    bool isVideoLoaded = false;

    /// Every launch starts with the menu not scrolled.
    void awake() override;

    /// From the clip's start: the loading line at 5.75 s, the load at 6.25 s, then polls.
    engine::Sequence LoadNewScene();
    /// The loading line: fades in to opaque black, then "Loading", "Loading.", ... every 0.2 s.
    engine::Sequence LoadingAnimation();
    /// Without a clip: the loading line at once and the load half a second later.
    engine::Sequence LoadWithoutIntro();

    /// The background load once it has been asked for (empty before).
    [[nodiscard]] const std::shared_ptr<engine::AsyncOperation>& loadOperation() const { return load_; }

private:
    engine::Sequence loadAndPoll();
    std::shared_ptr<engine::AsyncOperation> load_;
};

class Intro : public engine::Behaviour {
public:
    engine::Ref<engine::VideoPlayer> vp;
    engine::Ref<LoadIntro> loadIntro;
    /// Game seconds to wait for a clip that does not prepare before loading on without it.
    float prepareTimeout = 2.f;

    void start() override;
    /// Told by the video player at the clip's end.
    void EndReached(engine::VideoPlayer& source);

private:
    engine::Sequence changeScene();
};

/// Scales its object so a picture of `size` world units covers the main camera's whole view
/// (cropping the longer side), so the intro fills screens from 4:3 to 21:9 without bars.
class ScaleToCover : public engine::Behaviour {
public:
    engine::Vec2 size{19.2f, 10.8f};
    void lateUpdate() override;
};

namespace game {
void registerStartup(engine::TypeRegistry& registry);
}
