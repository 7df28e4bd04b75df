/*
 * The way back to the home, from either kind of button. A press on the world button arms it, and a
 * release over it while still armed ends in OnChangeScene, which looks up the curtain object by
 * name and asks it for the trip home. The UI button reaches the same static function through
 * BackToMainMenu, or gives way at awake to the scene's own home object.
 */
#include "game/shell/home_button_script.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/shell/game_loading_screen.hpp"

bool HomeButtonScript::showingInterstitial = false;
engine::Ref<engine::Component> HomeButtonScript::initializerNativeObj;

void HomeButtonScript::start() {
    // Found by its registered name: the native-ad code is not part of every build of the game.
    engine::Component* found = nullptr;
    world().forEachObject(false, [&](engine::GameObject& g) {
        for (const auto& c : g.components()) {
            const engine::TypeInfo* t = engine::TypeRegistry::global().of(*c);
            if (t && t->name == "NativeAdInitializer") {
                found = c.get();
                return false;
            }
        }
        return true;
    });
    // Assigned even when nothing matched, so a reference set by an earlier button becomes null
    // here.
    initializerNativeObj = found;
    isMouseDown = false;
}

void HomeButtonScript::onPointerDown() { isMouseDown = true; }

void HomeButtonScript::onPointerExit() { isMouseDown = false; }

void HomeButtonScript::onPointerUpAsButton() {
    // A release counts after a press that stayed on the button. Sliding off disarms it, and
    // sliding back on does not arm it again.
    if (!isMouseDown) return;
    isMouseDown = false;
    OnChangeScene();
}

void HomeButtonScript::OnChangeScene() {
    engine::World* w = engine::World::current();
    if (!w) return;
    engine::GameObject* g = w->find("GameLoadingScreen");
    if (!g) return;
    if (auto* curtain = g->getComponent<GameLoadingScreen>()) curtain->doTransitionToMain();
}

void GlobalBackButton::awake() {
    engine::GameObject* own = world().find("scene-home-btn");
    if (!own) return;
    // Added when missing, so an object that already has the script does not get a second one and
    // ask twice per click.
    if (!own->getComponent<HomeButtonScript>()) own->addComponent<HomeButtonScript>();
    if (auto* image = gameObject().getComponent<engine::UiImage>()) image->setEnabled(false);
}

void GlobalBackButton::start() {
    engine::GameObject* parent = gameObject().parent();
    if (!parent) return;
    if (auto* canvas = parent->getComponent<engine::Canvas>()) canvas->setSortingLayerName("FrontUI");
}

void GlobalBackButton::BackToMainMenu() { HomeButtonScript::OnChangeScene(); }

namespace game {
void registerHomeButtons(engine::TypeRegistry& registry) {
    registry.add<HomeButtonScript>("HomeButtonScript")
        .field("isMouseDown", &HomeButtonScript::isMouseDown)
        .staticField("showingInterstitial", &HomeButtonScript::showingInterstitial)
        .staticField("initializerNativeObj", &HomeButtonScript::initializerNativeObj)
        .op("OnChangeScene", 0, [](HomeButtonScript&, const std::vector<engine::Json>&,
                                   engine::ReferenceResolver*) -> engine::Json {
            // Wrapped in a lambda because the function is static: the component passed in is not
            // used.
            HomeButtonScript::OnChangeScene();
            return nullptr;
        });
    registry.add<GlobalBackButton>("GlobalBackButton").op("BackToMainMenu", &GlobalBackButton::BackToMainMenu);
}
}  // namespace game
