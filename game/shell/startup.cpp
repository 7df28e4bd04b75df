/*
 * Carries a launch from the intro clip to the loaded home. Intro asks the clip to prepare and
 * polls it; once it is ready Intro plays it and hands over to LoadIntro's delayed sequence, and
 * after a timeout it takes the short sequence instead. The two meet in isVideoLoaded, which Intro
 * sets at the clip's end and LoadIntro's polling reads. LoadIntro's sequences are started on
 * LoadIntro itself, since Intro switches its own object off.
 */
#include "game/shell/startup.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/anim/video_player.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/component_tweens.hpp"
#include "engine/ui/text.hpp"
#include "game/localisation/multilanguage_manager.hpp"

namespace {
constexpr float kLoadingTextDelay = 5.75f;
constexpr float kLoadDelay = 0.5f;
constexpr float kDotStep = 0.2f;
constexpr float kPollStep = 0.1f;
}  // namespace

void LoadIntro::awake() { world().settings().setInt("MenuScrolled", -1); }

engine::Sequence LoadIntro::LoadNewScene() {
    co_await engine::wait(kLoadingTextDelay);
    // Started beside this sequence, not awaited: the dot cycle has no end, so awaiting it would
    // keep the load from ever being asked for.
    startSequence(LoadingAnimation(), "LoadingAnimation");
    co_await engine::wait(kLoadDelay);
    co_await loadAndPoll();
}

engine::Sequence LoadIntro::LoadWithoutIntro() {
    startSequence(LoadingAnimation(), "LoadingAnimation");
    co_await engine::wait(kLoadDelay);
    co_await loadAndPoll();
}

engine::Sequence LoadIntro::loadAndPoll() {
    load_ = world().scenes().loadSceneAsync(scene);
    // Only logs: the switch happens when the load is done, whether the clip has ended or not.
    while (!load_->isDone() && !isVideoLoaded) {
        engine::log::info("Loaded!");
        co_await engine::wait(kPollStep);
    }
}

engine::Sequence LoadIntro::LoadingAnimation() {
    if (LoadingText) engine::tween::color(*LoadingText, engine::Color{0, 0, 0, 1}, 1.f);
    static constexpr std::array<const char*, 4> kDots = {"", ".", "..", "..."};
    // In the player's language; the plain word when no text table has been loaded.
    const std::string word = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->getText("loading")
                                                                   : std::string("Loading");
    // The index wraps from 3 back to 0, so a cycle takes 4 x 0.2 = 0.8 s. The word was fetched
    // before the loop and stays the same for the whole run.
    for (std::size_t i = 0;; i = (i + 1) % kDots.size()) {
        if (LoadingText) LoadingText->setText(word + kDots[i]);
        co_await engine::wait(kDotStep);
    }
}

void Intro::start() {
    if (!loadIntro) loadIntro = world().findObjectOfType<LoadIntro>();
    if (!vp) vp = gameObject().getComponent<engine::VideoPlayer>();
    startSequence(changeScene(), "changeScene");
}

engine::Sequence Intro::changeScene() {
    if (vp) vp->prepare();
    float waited = 0;
    // Readiness is tested before the timeout, so a clip that becomes ready on the last poll still
    // plays. Without a video player the full timeout passes first: about twenty waits of 0.1 s at
    // the default of 2 s.
    for (;;) {
        if (vp && vp->isPrepared()) {
            if (loadIntro) loadIntro->startSequence(loadIntro->LoadNewScene(), "LoadNewScene");
            vp->play();
            vp->endReached.add(bind(&Intro::EndReached));
            co_return;
        }
        if (waited >= prepareTimeout) {
            // Never a black screen for good: the home loads without the clip.
            engine::log::warning("Intro: the clip \"", vp ? vp->clip : std::string("(no video player)"),
                                 "\" could not be prepared in ", prepareTimeout, " s; loading on without it");
            if (loadIntro) loadIntro->startSequence(loadIntro->LoadWithoutIntro(), "LoadNewScene");
            gameObject().setActive(false);
            co_return;
        }
        engine::log::info("poop");
        co_await engine::wait(kPollStep);
        waited += kPollStep;
    }
}

void Intro::EndReached(engine::VideoPlayer&) {
    if (loadIntro) loadIntro->isVideoLoaded = true;
    gameObject().setActive(false);
}

void ScaleToCover::lateUpdate() {
    const engine::Camera* camera = engine::Camera::main(world());
    if (!camera || size.x <= 0 || size.y <= 0) return;
    // The larger ratio wins, so neither side falls short. With size 19.2 x 10.8, a half width of
    // 12.6 and an orthographicSize of 5.4, the ratios are 1.3125 and 1, and the picture grows to
    // 25.2 x 14.175.
    const float s = std::max(2.f * camera->orthographicHalfWidth() / size.x, 2.f * camera->orthographicSize / size.y);
    transform().setLocalScale({s, s, 1});
}

namespace game {
void registerStartup(engine::TypeRegistry& registry) {
    registry.add<ScaleToCover>("ScaleToCover").field("size", &ScaleToCover::size);
    registry.add<LoadIntro>("LoadIntro")
        .field("scene", &LoadIntro::scene)
        .field("LoadingText", &LoadIntro::LoadingText)
        .field("isVideoLoaded", &LoadIntro::isVideoLoaded)
        .op("LoadNewScene", 0,
            [](LoadIntro& l, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
                // The op returns at once; the sequence goes on over the following frames.
                l.startSequence(l.LoadNewScene(), "LoadNewScene");
                return nullptr;
            });
    registry.add<Intro>("Intro")
        .field("vp", &Intro::vp)
        .field("loadIntro", &Intro::loadIntro)
        .field("prepareTimeout", &Intro::prepareTimeout);
}
}  // namespace game
