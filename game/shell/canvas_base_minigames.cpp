/*
 * Dresses a minigame scene when its canvas wakes: awake() stores the active scene's name, ties the
 * canvas to the main camera and finds the home button, then CalculatePosition() reads that stored
 * name to place the button and choose the camera fitting. The name has to be stored first, because
 * one that contains neither "Portrait" nor "Landscape" leaves both button and camera as they are.
 * fitCamera() can be repeated without stacking up components.
 */
#include "game/shell/canvas_base_minigames.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/interaction/camera_fitting.hpp"

namespace {

/// Makes sure the camera carries Wanted and not Other (which is switched off at once, so it
/// cannot refit the camera once more before it is removed at the end of the frame).
template <typename Wanted, typename Other>
void fitCamera(engine::GameObject& cam, const char* what) {
    if (!cam.getComponent<Wanted>()) {
        engine::log::info(what);
        cam.addComponent<Wanted>();
    }
    if (auto* other = cam.getComponent<Other>()) {
        other->setEnabled(false);
        cam.removeComponent(other);
    }
}

}  // namespace

void CanvasBaseMinigames::awake() {
    setEnabled(true);
    // With no active scene the name stays empty, and CalculatePosition() returns early.
    if (engine::Scene* s = world().scenes().activeScene()) myScene = s->name();
    if (auto* canvas = gameObject().getComponent<engine::Canvas>()) {
        myCanvas = canvas;
        myCam = world().find("Main Camera");
        canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
        canvas->worldCamera = myCam ? myCam->getComponent<engine::Camera>() : nullptr;
        canvas->setSortingOrder(999);
        canvas->setSortingLayerName("FrontUI");
        // The scene must keep the home button as the first child; nothing here checks what child 0
        // is.
        if (transform().childCount() > 0) homeButton = engine::RectTransform::of(transform().child(0)->gameObject());
    } else {
        engine::log::error("Debe tener el componente");
    }
    CalculatePosition();
}

void CanvasBaseMinigames::CalculatePosition() {
    // The match is case-sensitive and portrait wins: a name holding both words is treated as
    // portrait.
    const bool portrait = myScene.find("Portrait") != std::string::npos;
    const bool landscape = !portrait && myScene.find("Landscape") != std::string::npos;
    if (!portrait && !landscape) return;

    // The home button: without a canvas (logged above) it is still child 0.
    engine::RectTransform* button = homeButton.get();
    if (!button && transform().childCount() > 0) button = engine::RectTransform::of(transform().child(0)->gameObject());
    // Custom keeps the button where the scene put it, but the camera is still fitted below.
    if (button && position != Orientation::Custom) {
        const bool left = position == Orientation::Left;
        // Equal min and max anchors pin the button to one top corner, so the offsets below are
        // measured from it: in portrait on the left, 134 in and 340 down.
        const engine::Vec2 anchor = left ? engine::Vec2(0, 1) : engine::Vec2(1, 1);
        button->setAnchorMin(anchor);
        button->setAnchorMax(anchor);
        if (portrait) {
            button->setAnchoredPosition(left ? engine::Vec2(134, -340) : engine::Vec2(-138, -340));
            button->transform().setLocalScale({1.3671f, 1.3671f, 0});
        } else {
            button->setAnchoredPosition(left ? engine::Vec2(277, -531) : engine::Vec2(-277, -531));
            button->transform().setLocalScale({2.4f, 2.4f, 0});
        }
    }

    // Without a canvas awake() never looked the camera up, so it is found here.
    if (!myCam) myCam = world().find("Main Camera");
    if (!myCam) return;
    if (portrait)
        fitCamera<AdaptativeCameraPortrait, AdaptativeCameraLandscape>(*myCam, "Portrait");
    else
        fitCamera<AdaptativeCameraLandscape, AdaptativeCameraPortrait>(*myCam, "Landscape");
}

namespace game {
void registerCanvasBaseMinigames(engine::TypeRegistry& registry) {
    using C = CanvasBaseMinigames;
    registry.add<C>("CanvasBaseMinigames")
        .field("position", &C::position)
        .field("myCanvas", &C::myCanvas)
        .field("myCam", &C::myCam)
        .field("myScene", &C::myScene)
        .field("homeButton", &C::homeButton)
        .op("CalculatePosition", &C::CalculatePosition);
}
}  // namespace game
