#pragma once
// The home's minigame menu: GameIconUI on each icon (its object name "Icon-<Game>-<Suffix>"
// carries the game's name and the scene's suffix) and ScrollZoom, which makes the icon list a
// snapping carousel that centres and zooms the item nearest the middle when the finger lifts.
//
// An icon whose scene is not in this build shows its "soon" look (a dimmed picture and its
// child "Soon", when it has one) and starts nothing.
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace engine

class TouchHandler;

class GameIconUI : public engine::Behaviour,
                   public engine::IPointerClickHandler,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerUpHandler {
public:
    /// How a picture of a game that is not here yet is tinted.
    static constexpr engine::Color kSoonTint{0.6f, 0.58f, 0.66f, 1.f};

    /// Shows the "soon" look when the icon's scene does not exist.
    void start() override;

    /// The click: native-ad panel, then for a minigame the scroll position, the analytics and
    /// the curtain's transition to the game's scene.
    void OnPointerClick();
    void onUiPointerClick(const engine::UiPointerEvent&) override { OnPointerClick(); }
    void onUiPointerEnter(const engine::UiPointerEvent&) override {}
    void onUiPointerUp(const engine::UiPointerEvent&) override {}

    /// "Icon-MgPetWhack-Landscape" -> game "MgPetWhack", scene "MgPetWhackLandscape"; false
    /// when the name has fewer than three parts or a game name shorter than two characters.
    static bool splitName(const std::string& name, std::string& game, std::string& scene);
    /// Whether this icon's game has a scene in this build (false for names that do not split).
    [[nodiscard]] bool isAvailable() const;
};

class ScrollZoom : public engine::Behaviour {
public:
    enum class ScrollType { X = 0, Y = 1, ANY = 2 };

    ScrollType scrollType = ScrollType::X;
    engine::Ref<engine::ScrollRect> scrollRect;
    /// The visible area (this object's rect).
    engine::Ref<engine::RectTransform> maskTransform;
    /// The list; its children are the items.
    engine::Ref<engine::RectTransform> content;
    engine::Ref<TouchHandler> touchHandler;
    /// Seconds of the centring slide; 0 jumps at once.
    float animTime = 0.15f;
    engine::Vec3 contentOldPosition{0, 0, 0};
    /// Each item's scale when created, in child order.
    std::vector<engine::Vec3> panelSizes;
    /// Scale factor of the centred item.
    float zoomSize = 1.2f;
    /// Seconds of each scale tween.
    float zoomTime = 0.2f;

    void awake() override;

    /// Centres and zooms on that item.
    void forceToCenterOnItem(engine::GameObject* item);
    /// The item nearest the middle of the visible area (ties keep the earlier child), or null.
    [[nodiscard]] engine::Transform* nearestItem();
    void touchEnded(int fingerId, engine::Vec2 position);
    void touchMoved(int fingerId, engine::Vec2 position);

private:
    engine::Vec3 referencePoint();
    void centerOn(engine::Transform& item);
    void zoomOn(engine::Transform* item);
    void defaultPosition();
};

ENGINE_ENUM_NAMES(ScrollZoom::ScrollType, {"X", ScrollZoom::ScrollType::X}, {"Y", ScrollZoom::ScrollType::Y},
                  {"ANY", ScrollZoom::ScrollType::ANY});

namespace game {
void registerMinigameMenu(engine::TypeRegistry& registry);
}
