/*
 * Hides scene changes behind one curtain that outlives them. The three do... calls share the
 * onTransition lock and each starts a sequence: cover, wait, do the hidden work, wait, uncover,
 * release the lock. awake() keeps the first curtain through loads, which lets a sequence go on
 * after the scene it started in is gone. Entering a minigame notes the time, and returning home
 * turns the time played into changes to the pet's needs and counts towards an interstitial ad.
 */
#include "game/shell/game_loading_screen.hpp"

#include <cmath>
#include <cstdint>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/tween/component_tweens.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/home/pet/pet.hpp"
#include "game/services/game_data.hpp"
#include "game/services/plumwick_analytics.hpp"
#include "game/shell/home_button_script.hpp"

engine::Ref<GameLoadingScreen> GameLoadingScreen::myGameLoadingScreen;
bool GameLoadingScreen::canShowNative = false;
engine::Ref<engine::Component> GameLoadingScreen::adClient;

namespace {

constexpr int kHomeSceneIndex = 1;

// Gives null for a null parent or an index past the end, so lookups can be nested without checks
// in between.
engine::Transform* childOf(engine::Transform* t, int index) {
    return t && index < t->childCount() ? t->child(index) : nullptr;
}

// Clamps before scaling, as a value above 1 would wrap in eight bits: 1.2 would give 306, stored
// as 50. Halves round up, so 0.5 becomes 128.
std::uint8_t channel(float v) {
    const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(std::lround(c * 255.f));
}

}  // namespace

// Null when no client is set or it does not implement TransitionAds. Callers ask again after each
// wait instead of keeping the pointer, since the client may have gone meanwhile.
TransitionAds* GameLoadingScreen::ads() { return dynamic_cast<TransitionAds*>(adClient.get()); }

void GameLoadingScreen::awake() {
    if (!myGameLoadingScreen) {
        world().dontDestroyOnLoad(&gameObject());
        myGameLoadingScreen = this;
        if (TransitionAds* a = ads()) {
            a->RequestBannerAd();
            a->RequestAndLoadInterstitialAd();
        }
        onTransition = false;
        // The layout is fixed: under child 0, child 0 is the background and child 1 the figure.
        if (engine::Transform* figure = childOf(childOf(&transform(), 0), 1))
            myTransform = engine::RectTransform::of(figure->gameObject());
        BuildBackground();
    } else {
        // The reloaded home brings its own curtain; the first one stays the only one.
        world().destroy(&gameObject());
    }
    if (Fade) Fade->color = Off;
}

void GameLoadingScreen::onDestroy() {
    // A duplicate curtain is destroyed too, and must not clear the reference to the one that
    // stays.
    if (myGameLoadingScreen.get() == this) myGameLoadingScreen = nullptr;
}

void GameLoadingScreen::BuildBackground() {
    engine::Transform* bg = childOf(childOf(&transform(), 0), 0);
    if (bg) backgroundImage = bg->gameObject().getComponent<engine::UiImage>();
    // With no colours listed the image keeps the texture it has.
    if (!backgroundImage || backgroundColors.empty()) return;
    const int n = static_cast<int>(backgroundColors.size());
    // Texture rows run top first; the colours are listed bottom first.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * 4);
    // One pixel row per colour, flipped: with three colours, colour 0 goes to byte 8 (the last
    // row) and colour 2 to byte 0.
    for (int k = 0; k < n; ++k) {
        const engine::Color& c = backgroundColors[static_cast<std::size_t>(k)];
        const std::size_t row = static_cast<std::size_t>(n - 1 - k) * 4;
        px[row] = channel(c.r);
        px[row + 1] = channel(c.g);
        px[row + 2] = channel(c.b);
        px[row + 3] = channel(c.a);
    }
    auto texture = engine::RenderService::of(world()).textures().createTexture(1, n, px.data());
    backgroundImage->setTexture(std::move(texture), 100.f, {0.5f, 0.5f});
}

void GameLoadingScreen::update() {
    // The layout is written anew each frame, so a change of position shows at the next update and
    // edits made elsewhere to these offsets or the scale do not last.
    if (!myTransform) return;
    const bool portrait = position == Orientation::Portrait;
    myTransform->setOffsetMin(portrait ? engine::Vec2(-90.f, -227.5f) : engine::Vec2(-90.f, -210.f));
    const float s = portrait ? 0.08523215f : 0.0623111f;
    myTransform->transform().setLocalScale({s, s, s});
    // A figure with a CanvasGroup fades with the curtain instead of popping on and off.
    if (auto* group = myTransform->gameObject().getComponent<engine::CanvasGroup>(); group && Fade)
        group->alpha = Fade->color.a;
}

// A request made during a transition is dropped, not queued. The lock is taken before the sequence
// starts, and the sequence frees it as its last step.
void GameLoadingScreen::doTransitionToMg(std::string scene) {
    if (onTransition) return;
    onTransition = true;
    startSequence(GlobalTransition(std::move(scene)), "GlobalTransition");
}

void GameLoadingScreen::doTransitionToMain() {
    if (onTransition) return;
    onTransition = true;
    startSequence(LoadingToMain(), "LoadingToMain");
}

void GameLoadingScreen::doSimpleTransition() {
    if (onTransition) return;
    onTransition = true;
    startSequence(simpleTransition(), "simpleTransition");
}

// The handler stays set after it has run, so later simple transitions call it again until it is
// replaced.
void GameLoadingScreen::setOnCompleteFade(EventHandler handler) { onCompleteFade = std::move(handler); }

void GameLoadingScreen::BarProgressAnim(bool on) {
    // Set even when there is no bar to animate.
    canShowNative = on;
    if (!progressBar) return;
    engine::Transform& bar = progressBar->transform();
    // Stops a running tween first, so growing and shrinking never pull at the same scale. Growing
    // restarts from 0, while shrinking continues from the current size.
    engine::tween::kill(&bar);
    if (on) {
        bar.setLocalScale({0, 0, 0});
        engine::tween::scale(bar, engine::Vec3(1, 1, 1), barProgressBounceTime);
    } else {
        engine::tween::scale(bar, engine::Vec3(0, 0, 0), barProgressBounceTime);
    }
}

// Only starts the cover and returns at once; the sequences wait startTime themselves before
// changing anything behind it.
void GameLoadingScreen::Cover() {
    if (LoadingScreen) LoadingScreen->setActive(true);
    if (Fade) {
        engine::tween::kill(Fade.get());
        engine::tween::color(*Fade, On, startTime);
    }
    BarProgressAnim(true);
    if (auto* sweep = gameObject().getComponent<engine::AudioSource>(); sweep && sweep->clip()) sweep->play();
}

// Leaves LoadingScreen active, as the fade still needs endTime to run; each sequence switches it
// off afterwards.
void GameLoadingScreen::Uncover() {
    BarProgressAnim(false);
    if (Fade) {
        engine::tween::kill(Fade.get());
        engine::tween::color(*Fade, Off, endTime);
    }
}

// Takes the name by value, so the coroutine owns it across its waits.
engine::Sequence GameLoadingScreen::GlobalTransition(std::string scene) {
    if (TransitionAds* a = ads()) a->DestroyBannerAd();
    Cover();
    co_await engine::wait(startTime);
    world().scenes().loadScene(scene);
    co_await engine::wait(pauseTime);
    if (TransitionAds* a = ads()) a->RequestBannerAd();
    Uncover();
    // Taken as the curtain starts to lift, so the cover and the pause after the load do not count
    // as play.
    TimeEnterGame = world().time().time();
    co_await engine::nextFrame();
    co_await engine::wait(endTime);
    if (LoadingScreen) LoadingScreen->setActive(false);
    onTransition = false;
}

// Thirty seconds of play add 60 to happines and take 10 from energy, 15 from food and 30 from
// dirty. The limits come after the changes, so happines at 80 goes to 140 and is cut to 100, and
// SetPrefs() runs once the values are back in range.
void GameLoadingScreen::ApplyPlayingTime() {
    PlayingTime = world().time().time() - TimeEnterGame;
    if (Pet::happines < 100) Pet::happines += 2 * PlayingTime;
    if (Pet::energy > 0) Pet::energy -= PlayingTime / 3;
    if (Pet::food > 0) Pet::food -= 0.5f * PlayingTime;
    if (Pet::dirty > 0) Pet::dirty -= PlayingTime;
    if (Pet::happines > 100) Pet::happines = 100;
    if (Pet::energy < 0) Pet::energy = 0;
    if (Pet::dirty < 0) Pet::dirty = 0;
    if (Pet::food < 0) Pet::food = 0;
    Pet::SetPrefs();
}

engine::Sequence GameLoadingScreen::LoadingToMain() {
    bool needReload = false;
    if (TransitionAds* a = ads()) a->DestroyBannerAd();
    // Every way out of a minigame records its visit.
    if (auto* analytics = PlumwickAnalytics::instance.get()) analytics->SavePlayedTime();
    ++countToMain;
    // Counts returns home. If the limit were 3, the first two would only count, and the third
    // would show the ad and start again from 0.
    if (countToMain >= GameData::TIMES_TO_INTERSTITIAL) {
        needReload = true;
        if (TransitionAds* a = ads()) a->ShowInterstitialAd();
        countToMain = 0;
        co_await engine::wait(0.25f);
    }
    // Done before the curtain and the load, so their waits are not charged to the pet.
    ApplyPlayingTime();
    Cover();
    co_await engine::wait(startTime);
    co_await engine::nextFrame();
    // Polled every half second, so the curtain may stay up to that much longer than the load
    // needs.
    auto load = world().scenes().loadSceneAsync(kHomeSceneIndex);
    while (!load->isDone()) co_await engine::wait(0.5f);
    // A new interstitial is requested only after the last one was used; awake() requested the
    // first.
    if (needReload)
        if (TransitionAds* a = ads()) a->RequestAndLoadInterstitialAd();
    co_await engine::wait(pauseTime);
    Uncover();
    co_await engine::nextFrame();
    co_await engine::wait(endTime);
    // Requested after the curtain has lifted, whereas GlobalTransition() does so just before
    // uncovering.
    if (TransitionAds* a = ads()) a->RequestBannerAd();
    if (LoadingScreen) LoadingScreen->setActive(false);
    // Cleared on every return home, whether or not this one showed an ad.
    HomeButtonScript::showingInterstitial = false;
    onTransition = false;
}

engine::Sequence GameLoadingScreen::simpleTransition() {
    Cover();
    co_await engine::wait(startTime);
    // Runs when startTime has passed, so whatever the handler changes happens behind the curtain;
    // no scene is loaded here.
    onCompleteFade();
    co_await engine::wait(pauseTime);
    Uncover();
    co_await engine::wait(endTime);
    if (LoadingScreen) LoadingScreen->setActive(false);
    onTransition = false;
}

namespace game {
void registerGameLoadingScreen(engine::TypeRegistry& registry) {
    using G = GameLoadingScreen;
    // The transition operations are the public do... calls, so requests made by name respect the
    // same lock.
    registry.add<G>("GameLoadingScreen")
        .field("LoadingScreen", &G::LoadingScreen)
        .field("progressBar", &G::progressBar)
        .field("Fade", &G::Fade)
        .field("On", &G::On)
        .field("Off", &G::Off)
        .field("pauseTime", &G::pauseTime)
        .field("endTime", &G::endTime)
        .field("startTime", &G::startTime)
        .field("position", &G::position)
        .field("backgroundColors", &G::backgroundColors)
        .field("barProgressBounceTime", &G::barProgressBounceTime)
        .field("myTransform", &G::myTransform)
        .field("countToMain", &G::countToMain)
        .property<bool>("onCompleteFade", [](const G& g) { return g.onCompleteFade.valid(); }, nullptr)
        .field("backgroundImage", &G::backgroundImage)
        .field("onTransition", &G::onTransition)
        .field("PlayingTime", &G::PlayingTime)
        .field("TimeEnterGame", &G::TimeEnterGame)
        .staticField("myGameLoadingScreen", &G::myGameLoadingScreen)
        .staticField("canShowNative", &G::canShowNative)
        .staticField("adClient", &G::adClient)
        .op("doTransitionToMg", &G::doTransitionToMg)
        .op("doTransitionToMain", &G::doTransitionToMain)
        .op("doSimpleTransition", &G::doSimpleTransition)
        .op("BarProgressAnim", &G::BarProgressAnim)
        .op("RandomDance", &G::RandomDance);
}
}  // namespace game
