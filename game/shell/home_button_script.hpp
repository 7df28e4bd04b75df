#pragma once
// The way back to the home from a minigame. HomeButtonScript is a world button (a collider
// with press notices) that leaves on a release over itself; GlobalBackButton is the UI home
// button every minigame canvas carries, which hands the job to a scene's own "scene-home-btn"
// object when the scene has one.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class HomeButtonScript : public engine::Behaviour {
public:
    /// A press went down on the button and has not left it.
    bool isMouseDown = false;
    /// True while an interstitial shows; the curtain clears it when it is back home.
    static bool showingInterstitial;
    /// The scene's native-ad initializer, when it has one.
    static engine::Ref<engine::Component> initializerNativeObj;

    void start() override;
    void onPointerDown() override;
    void onPointerExit() override;
    void onPointerUpAsButton() override;

    /// Asks the loading curtain for the way home; without a curtain nothing happens.
    static void OnChangeScene();
};

class GlobalBackButton : public engine::Behaviour {
public:
    /// Hands over to a "scene-home-btn" object when the scene has one.
    void awake() override;
    /// Puts the canvas of its parent on the "FrontUI" sorting layer.
    void start() override;
    /// The button's click: back to the home.
    void BackToMainMenu();
};

namespace game {
void registerHomeButtons(engine::TypeRegistry& registry);
}
