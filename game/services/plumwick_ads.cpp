/*
 * Runs the more-apps button: which instance survives, where it sits and which icon it shows. awake
 * settles the instance and rebuilds the icon slots, start places the button and shows the first
 * icon, and update drains the shared action queue, follows the "noads" setting and turns the
 * icons. A request for the outside page goes from openFirebaseAdmob to the parental gate, whose
 * completion calls openPage. The static flag links a kept button to the next scene's copy:
 * forceToDontDestroyOnLoad sets it and the copy's awake clears it.
 */
#include "game/services/plumwick_ads.hpp"

#include <algorithm>
#include <set>

#include "engine/base/log.hpp"
#include "engine/base/text_utils.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/parental/parental_control.hpp"
#include "game/services/game_data.hpp"
#include "game/services/house_ads.hpp"

engine::Ref<PlumwickAds> PlumwickAds::instance;
bool PlumwickAds::isActiveNoAds = false;
bool PlumwickAds::isforceToDontDestroyOnLoad = false;
std::deque<std::function<void()>> PlumwickAds::ExecuteOnMainThread;

namespace {
constexpr float kPixelsPerUnit = 100.f;

/// "com.publisher.app" -> "app" (lower case); "" when there is no third part.
std::string appNameOf(const std::string& package) {
    const std::size_t a = package.find('.');
    if (a == std::string::npos) return {};
    const std::size_t b = package.find('.', a + 1);
    if (b == std::string::npos) return {};
    const std::size_t c = package.find('.', b + 1);
    // For "com.publisher.app.free" the dots are at 3, 13 and 17, so three characters from position
    // 14 give "app". Without a third dot the rest of the string is taken.
    return engine::text::toLower(package.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1));
}

/// "apps/Starfarm_round" -> "starfarm": the sprite's own name, lower-cased, cut at the first "_".
std::string iconKeyOf(const std::string& sprite) {
    const std::size_t slash = sprite.rfind('/');
    std::string name = slash == std::string::npos ? sprite : sprite.substr(slash + 1);
    // With no "_" find returns npos, and substr then keeps the whole name.
    return engine::text::toLower(name.substr(0, name.find('_')));
}
}  // namespace

const std::vector<std::string>& PlumwickAds::DEFAULT_PACKAGE_APPS() {
    // Loads the settings before handing out a reference to GameData's own list, not a copy.
    GameData::LoadAdSettings();
    return GameData::PACKAGE_APPS;
}

// The result has as many entries as packages, so index i belongs to package i. With packages
// "com.a.starfarm", "com.a.other", "org.b.starfarm" and the single icon "apps/Starfarm_round", the
// result is that icon followed by two empty strings: the second has no match, the third is already
// taken.
std::vector<std::string> PlumwickAds::RebuildIcons(const std::vector<std::string>& packages,
                                                   const std::vector<std::string>& icons) {
    std::vector<std::string> result;
    result.reserve(packages.size());
    // App names that already have their icon: a second package of the same app gets none.
    std::set<std::string> taken;
    for (const std::string& package : packages) {
        const std::string app = appNameOf(package);
        auto match = std::find_if(icons.begin(), icons.end(),
                                  [&](const std::string& icon) { return !icon.empty() && iconKeyOf(icon) == app; });
        if (app.empty() || match == icons.end() || taken.count(app)) {
            result.emplace_back();
            continue;
        }
        result.push_back(*match);
        taken.insert(app);
    }
    return result;
}

void PlumwickAds::awake() {
    if (!instance) {
        instance = this;
        Init();
    } else {
        PlumwickAds* kept = instance.get();
        // The kept button moves into the place of the new scene's copy: it takes the copy's parent
        // before the copy is destroyed, and anchors 0 to 1 with zero offsets make it fill that
        // parent. Clearing the flag limits this to one move per forceToDontDestroyOnLoad call.
        if (isforceToDontDestroyOnLoad && kept != this) {
            engine::Transform* parent = transform().parent();
            kept->transform().setParent(parent, false);
            if (auto* rt = engine::RectTransform::of(kept->gameObject())) {
                rt->setAnchorMin({0, 0});
                rt->setAnchorMax({1, 1});
                rt->setOffsetMin({0, 0});
                rt->setOffsetMax({0, 0});
            }
            kept->transform().setLocalScale({1, 1, 1});
            isforceToDontDestroyOnLoad = false;
        }
        if (kept != this) world().destroy(&gameObject());
    }
    spritesAppIcons = RebuildIcons(DEFAULT_PACKAGE_APPS(), spritesAppIcons);
}

void PlumwickAds::start() {
    adjustMoreAppsButton(static_cast<int>(panelPosition));
    // With -1 the first step in showIcon lands on slot 0.
    appIndex = -1;
    showIcon();
}

void PlumwickAds::onDestroy() {
    // A copy destroyed in awake is not the instance and must not clear the survivor's reference.
    if (instance.get() == this) instance = nullptr;
}

void PlumwickAds::Init() {
    PlumwickAds* self = instance.get();
    engine::World* w = engine::World::current();
    if (!self || !w) return;
    // Cached so that update can compare it with the setting and call Init again only when the two
    // differ.
    isActiveNoAds = house_ads::noAds(*w);
    engine::log::info("PlumwickAds noads: ", isActiveNoAds ? "true" : "false");
    if (self->buttonMoreApps) self->buttonMoreApps->setActive(!isActiveNoAds);
}

void PlumwickAds::update() {
    // Only what was queued before this frame runs now: an action that queues another cannot
    // hold the frame forever.
    for (std::size_t n = ExecuteOnMainThread.size(); n > 0 && !ExecuteOnMainThread.empty(); --n) {
        // Taken off the queue before it runs, so the queue is consistent if the action adds to it.
        // The emptiness test in the loop covers an action that clears the queue.
        auto action = std::move(ExecuteOnMainThread.front());
        ExecuteOnMainThread.pop_front();
        if (action) action();
    }
    // "noads" may change while the home is up (the parents' corner).
    if (instance.get() == this && house_ads::noAds(world()) != isActiveNoAds) Init();
    bannerCounter += world().time().deltaTime();
    if (bannerCounter >= TIME_PER_BANNER) {
        // Restarts from 0 instead of subtracting the period, so an icon stays for at least the
        // full 8 s.
        bannerCounter = 0;
        showIcon();
    }
}

// Advances to the next non-empty slot, wrapping round. With slots A, "", C and appIndex 0, step 1
// finds slot 1 empty and step 2 shows C. The last step returns to the current slot, so a lone icon
// stays; with no icons at all the image is left as it was.
void PlumwickAds::showIcon() {
    const int n = static_cast<int>(spritesAppIcons.size());
    for (int step = 1; step <= n; ++step) {
        const int i = (appIndex + step + n) % n;
        if (spritesAppIcons[static_cast<std::size_t>(i)].empty()) continue;
        appIndex = i;
        if (imageApp_UI) imageApp_UI->sprite = spritesAppIcons[static_cast<std::size_t>(i)];
        return;
    }
}

void PlumwickAds::forceToDontDestroyOnLoad() {
    // Detached first so that the old scene's parent does not take the button with it when it goes.
    transform().setParent(nullptr, true);
    isforceToDontDestroyOnLoad = true;
    world().dontDestroyOnLoad(&gameObject());
}

void PlumwickAds::adjustMoreAppsButton(int position) {
    engine::GameObject* target = buttonMoreApps ? buttonMoreApps.get() : &gameObject();
    engine::RectTransform* rt = engine::RectTransform::of(*target);
    // The default margins 0.8 and 0.72 become 80 and 72 pixels. The signs below point inwards from
    // the corner: TOP_RIGHT gives (-80, -72). As the pivot is central, they measure to the
    // button's centre.
    const float mx = marginX * kPixelsPerUnit, my = marginY * kPixelsPerUnit;
    engine::Vec2 corner{0, 0}, offset{0, 0};
    switch (static_cast<PANEL_POSITION>(position)) {
        case PANEL_POSITION::BOTTOM_RIGHT:
            corner = {1, 0}, offset = {-mx, my}, handOutPosition = {0, -1.5f, 0};
            break;
        case PANEL_POSITION::TOP_RIGHT:
            corner = {1, 1}, offset = {-mx, -my}, handOutPosition = {1.5f, -1, 0};
            break;
        case PANEL_POSITION::BOTTOM_LEFT:
            corner = {0, 0}, offset = {mx, my}, handOutPosition = {0, -1, 0};
            break;
        case PANEL_POSITION::TOP_LEFT:
            corner = {0, 1}, offset = {mx, -my}, handOutPosition = {-1.5f, -1, 0};
            break;
        // An unknown position keeps x and y and only sets z to 0; anchors and handOutPosition stay
        // unchanged.
        default: {
            engine::Vec3 p = target->transform().localPosition();
            target->transform().setLocalPosition({p.x, p.y, 0});
            return;
        }
    }
    if (!rt) return;
    rt->setAnchorMin(corner);
    rt->setAnchorMax(corner);
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchoredPosition(offset);
    engine::Vec3 p = target->transform().localPosition();
    target->transform().setLocalPosition({p.x, p.y, 0});
}

void PlumwickAds::openFirebaseAdmob() {
    Model::ParentalControl* g = gate.get();
    // Inactive objects are searched too, since the gate may be switched off until it is needed.
    if (!g) g = world().findObjectOfType<Model::ParentalControl>(/*includeInactive=*/true);
    if (!g) {
        engine::log::warning("PlumwickAds: no parental gate in the scene; the outside page stays shut");
        return;
    }
    // The callback is set before the panel opens, so completing the gate has something to call.
    g->addCompleteCallback(bind(&PlumwickAds::openPage));
    g->addCloseCallback({});
    g->openUnlockPanel();
}

void PlumwickAds::openPage() {
    const std::string& url = GameData::MORE_APPS_URL;
    auto* device = world().service<engine::DeviceServices>();
    if (url.empty() || !device) {
        engine::log::warning("PlumwickAds: no page to open");
        return;
    }
    device->openUrl(url);
}

namespace game {
void registerPlumwickAds(engine::TypeRegistry& registry) {
    using P = PlumwickAds;
    // openPage is not registered, so by name the page can be reached only through
    // openFirebaseAdmob and its gate.
    registry.add<P>("PlumwickAds")
        .field("buttonMoreApps", &P::buttonMoreApps)
        .field("imageApp_UI", &P::imageApp_UI)
        .field("spritesAppIcons", &P::spritesAppIcons)
        .field("marginX", &P::marginX)
        .field("marginY", &P::marginY)
        .field("panelPosition", &P::panelPosition)
        .field("gate", &P::gate)
        .field("handOutPosition", &P::handOutPosition)
        .field("bannerCounter", &P::bannerCounter)
        .field("appIndex", &P::appIndex)
        .staticField("instance", &P::instance)
        .staticField("isActiveNoAds", &P::isActiveNoAds)
        .staticField("isforceToDontDestroyOnLoad", &P::isforceToDontDestroyOnLoad)
        .op("forceToDontDestroyOnLoad", &P::forceToDontDestroyOnLoad)
        .op("adjustMoreAppsButton", &P::adjustMoreAppsButton)
        .op("openFirebaseAdmob", &P::openFirebaseAdmob)
        .op("hide", &P::hide)
        .op("show", &P::show);
}
}  // namespace game
