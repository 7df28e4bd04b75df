#pragma once
// Sizing orthographic cameras to screens of every aspect ratio, with black bars where the
// screen is too wide or too tall, and small helpers about draw order and the screen edge.
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

/// Fitting of the minigames in landscape: 19.2 units wide from 4:3 to 16:9, bars beyond.
class AdaptativeCameraLandscape : public engine::Behaviour {
public:
    int targetWidth = 1920;
    float pixelsToUnits = 100;
    int height = 0;
    engine::Ref<engine::Camera> camera;
    int ScreenSizeX = 0;
    int ScreenSizeY = 0;

    void awake() override;
    void update() override;
    /// Tweens targetWidth; it takes effect at the next change of screen size.
    void setTargetWidth(int newTargetWidth, float time);
};

/// Fitting of the minigames in portrait (1080 wide).
class AdaptativeCameraPortrait : public engine::Behaviour {
public:
    int targetWidth = 1080;
    float pixelsToUnits = 100;
    int height = 0;
    engine::Ref<engine::Camera> camera;
    int ScreenSizeX = 0;
    int ScreenSizeY = 0;

    void awake() override;
    void update() override;
    void setTargetWidth(int newTargetWidth, float time);
};

/// Landscape fitting with its own bounds (bars beyond 1.2 x 16:9 and below 4:3).
class FixedCameraRatio : public engine::Behaviour {
public:
    int targetWidth = 1770;
    float pixelsToUnits = 100;
    int height = 0;
    engine::Ref<engine::Camera> camera;
    int ScreenSizeX = 0;
    int ScreenSizeY = 0;

    void awake() override;
    void update() override;
    void setTargetWidth(int newTargetWidth, float time);
};

/// A fixed visible width of targetWidth / pixelsToUnits units, refitted every frame.
class ScaleWidthCamera : public engine::Behaviour {
public:
    int targetWidth = 640;
    float pixelsToUnits = 100;
    int height = 0;
    engine::Ref<engine::Camera> camera;

    void awake() override;
    void update() override;
    void setTargetWidth(int newTargetWidth, float time);
};

/// One world unit per pixelsToUnits screen pixels.
class PixelDensityCamera : public engine::Behaviour {
public:
    float pixelsToUnits = 100;
    engine::Ref<engine::Camera> camera;

    void awake() override;
    void update() override;
};

/// Forces one aspect ratio with bars, painted black by a background camera behind them.
class CameraRatio : public engine::Behaviour {
public:
    float _wantedAspectRatio = 1.7777778f;

    static float wantedAspectRatio;
    static engine::Ref<engine::Camera> cam;
    static engine::Ref<engine::Camera> backgroundCam;

    void awake() override;

    /// Applies the wanted aspect ratio to `cam` now.
    static void SetCamera();
    /// Height in pixels of the fitted view.
    static int screenHeight();
    /// Width in pixels of the fitted view.
    static int screenWidth();
    /// Pixels from the screen's left edge to the view.
    static int xOffset();
    /// Pixels from the screen's bottom edge to the view.
    static int yOffset();
    /// The fitted view in screen pixels.
    static engine::Rect screenRect();
    /// The mouse position relative to the fitted view's lower-left corner.
    static engine::Vec3 mousePosition();
    /// The pointer position clamped into the fitted view.
    static engine::Vec2 guiMousePosition();
};

/// Keeps one persistent background camera object, "[BackgroundCamera]".
class BackgroundCam : public engine::Behaviour {
public:
    void awake() override;
};

/// Sets the draw order of a renderer from scene data.
class SetSortingLayer : public engine::Behaviour {
public:
    engine::Ref<engine::Drawable> MyRenderer;
    std::string MySortingLayer;
    int MySortingOrderInLayer = 0;

    void start() override;
    /// Applies the sorting layer and order again.
    void SetLayer();
};

struct TakeOutGameObject {
    /// Puts the object one full renderer width beyond the right screen edge of the main camera.
    static void Right(engine::GameObject& object);
};

/// Marker components kept so that scenes that carry them load.
class SortingLayerUtility : public engine::Behaviour {};
class TagsAndLayers : public engine::Behaviour {};

namespace game {
void registerCameraFitting(engine::TypeRegistry& registry);
}
