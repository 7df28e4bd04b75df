/*
 * Starts minigames from icons and keeps the icon list snapped to an item. An icon derives its game
 * and scene from its object name; start() dims it when the scene is absent, and a click saves the
 * scroll position, reports the game and asks the curtain for the scene. The carousel records item
 * scales at awake, then works from one question, which item is nearest the middle: a moving finger
 * only rezooms, a lifted one also slides the list.
 */
#include "game/shell/minigame_menu.hpp"

#include <glm/geometric.hpp>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/shell/game_loading_screen.hpp"
#include "game/shell/outside_services.hpp"

// ------------------------------------------------------------------ GameIconUI

bool GameIconUI::splitName(const std::string& name, std::string& game, std::string& scene) {
    // Cuts at every dash, so a name without one yields a single part. Parts after the third are
    // ignored: "Icon-MgPetWhack-Land-2" gives the scene "MgPetWhackLand".
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dash = name.find('-', from);
        parts.push_back(name.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    // The first part is not checked, and an empty suffix passes: "Icon-MgPetWhack-" gives the
    // scene "MgPetWhack". On false the two outputs are left untouched.
    if (parts.size() < 3 || parts[1].size() < 2) return false;
    game = parts[1];
    scene = parts[1] + parts[2];
    return true;
}

bool GameIconUI::isAvailable() const {
    std::string game, scene;
    return splitName(gameObject().name(), game, scene) && world().scenes().hasScene(scene);
}

void GameIconUI::start() {
    std::string game, scene;
    // Icons whose game part does not begin with "Mg" keep their normal look, even though no scene
    // may match them.
    const bool minigame = splitName(gameObject().name(), game, scene) && game.starts_with("Mg");
    if (!minigame || world().scenes().hasScene(scene)) return;
    if (auto* image = gameObject().getComponent<engine::UiImage>()) image->color = kSoonTint;
    if (auto* button = gameObject().getComponent<engine::Button>()) button->interactable = false;
    // The badge's label is localised in the scene data.
    if (engine::Transform* badge = transform().find("Soon")) badge->gameObject().setActive(true);
}

void GameIconUI::OnPointerClick() {
    const std::string& name = gameObject().name();
    engine::log::info("Hee-Heeee ", name);
    std::string game, scene;
    const bool split = splitName(name, game, scene);
    // Comes before the checks below, so a click on a "soon" icon or on one with a malformed name
    // also turns the panel on.
    outside_services::toggleNative(world(), true);
    if (!split) {
        engine::log::warning("GameIconUI: the icon name \"", name, "\" is not Icon-<Game>-<Suffix>");
        return;
    }
    if (!game.starts_with("Mg")) return;
    if (!world().scenes().hasScene(scene)) {
        // Not in this build yet: the icon shows "soon" and starts nothing.
        engine::log::info("GameIconUI: ", scene, " comes soon");
        return;
    }
    auto& settings = world().settings();
    // Saved before the curtain is asked to leave the scene. Without the grid, the stored value
    // stays as it was.
    if (engine::GameObject* grid = world().find("IconsGrid")) {
        if (auto* rect = engine::RectTransform::of(*grid)) settings.setFloat("MenuYPos", rect->anchoredPosition().y);
    }
    engine::log::info("New menu posY ", settings.getFloat("MenuYPos"));
    outside_services::setPlayingGame(world(), game, world().time().time());
    if (engine::GameObject* g = world().find("GameLoadingScreen"))
        if (auto* curtain = g->getComponent<GameLoadingScreen>()) curtain->doTransitionToMg(scene);
}

// ------------------------------------------------------------------ ScrollZoom

void ScrollZoom::awake() {
    if (!scrollRect) scrollRect = gameObject().getComponent<engine::ScrollRect>();
    if (!maskTransform) maskTransform = engine::RectTransform::of(gameObject());
    // Depends on scrollRect having been resolved above. References set in scene data win over
    // these lookups.
    if (!content && scrollRect) content = scrollRect->content;
    if (content) contentOldPosition = content->transform().position();
    if (!touchHandler) touchHandler = gameObject().getComponent<TouchHandler>();
    if (touchHandler) {
        touchHandler->onTouchEnded(bind(&ScrollZoom::touchEnded));
        touchHandler->onTouchMoved(bind(&ScrollZoom::touchMoved));
    }
    // Must be filled before defaultPosition() starts scaling: a size read later could be an
    // enlarged one and would become the item's normal size.
    panelSizes.clear();
    if (content)
        for (int i = 0; i < content->transform().childCount(); ++i)
            panelSizes.push_back(content->transform().child(i)->localScale());
    defaultPosition();
}

// The middle of the visible area in world space. The rect's centre is relative to the pivot, so it
// is added to the position: a mask at (100, 50) with rect centre (20, -10) gives (120, 40).
// Without a mask, this object's own position serves.
engine::Vec3 ScrollZoom::referencePoint() {
    if (!maskTransform) return transform().position();
    maskTransform->refreshLayout();
    const engine::Vec3 p = maskTransform->transform().position();
    const engine::Vec2 c = maskTransform->rect().center();
    return {p.x + c.x, p.y + c.y, p.z};
}

engine::Transform* ScrollZoom::nearestItem() {
    if (!content) return nullptr;
    engine::Transform& list = content->transform();
    if (auto* rt = engine::RectTransform::of(list.gameObject())) rt->refreshLayout();
    const engine::Vec3 ref = referencePoint();
    engine::Transform* best = nullptr;
    float bestDistance = 0;
    for (int i = 0; i < list.childCount(); ++i) {
        engine::Transform* item = list.child(i);
        // Item positions are compared right after this, so each layout is brought up to date
        // first. The distance takes in all axes, whatever scrollType says.
        if (auto* rt = engine::RectTransform::of(item->gameObject())) rt->refreshLayout();
        const float d = glm::distance(item->position(), ref);
        if (!best || d < bestDistance) {  // strictly nearer: ties keep the earlier child
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

void ScrollZoom::centerOn(engine::Transform& item) {
    if (!content) return;
    engine::Transform& list = content->transform();
    const engine::Vec3 ref = referencePoint();
    const engine::Vec3 at = list.position();
    const engine::Vec3 itemAt = item.position();
    // Moves the list by the gap between the item and the middle. With the middle at x = 500, the
    // item at 620 and the list at 300, the list goes to 180, which brings the item 120 to the
    // left, onto 500.
    engine::Vec3 to{ref.x - itemAt.x + at.x, ref.y - itemAt.y + at.y, at.z};
    // The axis that does not scroll keeps its position; ANY moves on both.
    if (scrollType == ScrollType::X) to.y = at.y;
    if (scrollType == ScrollType::Y) to.x = at.x;
    // Both the scroll's own movement and an earlier slide are stopped before the early return
    // below, as either could carry an already centred item away again.
    if (scrollRect) scrollRect->stopMovement();
    engine::tween::kill(&list);
    if (glm::distance(to, at) < 1e-3f) return;  // already there: no slide, no rounding drift
    // The slide runs in the list's parent space: a panel that is still scaling open around it
    // must not carry the target away.
    const engine::Vec3 local = list.parent() ? list.parent()->inverseTransformPoint(to) : to;
    if (animTime != 0) {
        engine::tween::localMove(list, local, animTime);
    } else {
        list.setLocalPosition(local);
    }
}

void ScrollZoom::zoomOn(engine::Transform* item) {
    if (!content) return;
    engine::Transform& list = content->transform();
    // Children added after awake have no recorded size, so they are left unscaled instead of
    // reading past the end of panelSizes.
    const int n = std::min(list.childCount(), static_cast<int>(panelSizes.size()));
    for (int i = 0; i < n; ++i) {
        engine::Transform* child = list.child(i);
        const engine::Vec3 size = panelSizes[static_cast<std::size_t>(i)];
        // Scales from the recorded size, not the current one, so repeated calls during a drag do
        // not build up: an item of scale 1 goes to 1.2, not on to 1.44. A null item brings the
        // children back to their recorded sizes.
        engine::tween::scale(*child, child == item ? size * zoomSize : size, zoomTime);
    }
}

void ScrollZoom::defaultPosition() {
    engine::Transform* item = nearestItem();
    if (!item) return;
    centerOn(*item);
    zoomOn(item);
}

void ScrollZoom::touchEnded(int, engine::Vec2) { defaultPosition(); }

// Zooms without centring, which leaves the list under the finger until it lifts.
void ScrollZoom::touchMoved(int, engine::Vec2) { zoomOn(nearestItem()); }

// An item that is not a direct child of the list is still centred, but then no child is enlarged.
void ScrollZoom::forceToCenterOnItem(engine::GameObject* item) {
    if (!item) return;
    centerOn(item->transform());
    zoomOn(&item->transform());
}

// ------------------------------------------------------------------ registration

namespace game {
void registerMinigameMenu(engine::TypeRegistry& registry) {
    registry.add<GameIconUI>("GameIconUI")
        .op("OnPointerClick", &GameIconUI::OnPointerClick)
        .op("isAvailable", &GameIconUI::isAvailable);
    registry.add<ScrollZoom>("ScrollZoom")
        .field("scrollType", &ScrollZoom::scrollType)
        .field("scrollRect", &ScrollZoom::scrollRect)
        .field("maskTransform", &ScrollZoom::maskTransform)
        .field("content", &ScrollZoom::content)
        .field("touchHandler", &ScrollZoom::touchHandler)
        .field("animTime", &ScrollZoom::animTime)
        .field("contentOldPosition", &ScrollZoom::contentOldPosition)
        .field("panelSizes", &ScrollZoom::panelSizes)
        .field("zoomSize", &ScrollZoom::zoomSize)
        .field("zoomTime", &ScrollZoom::zoomTime)
        .op("forceToCenterOnItem", 1,
            [](ScrollZoom& s, const std::vector<engine::Json>& a, engine::ReferenceResolver* r) -> engine::Json {
                engine::Ref<engine::GameObject> item;
                engine::FieldTraits<engine::Ref<engine::GameObject>>::fromJson(a.at(0), item, r);
                s.forceToCenterOnItem(item.get());
                return nullptr;
            })
        .op("defaultPosition", 0,
            [](ScrollZoom& s, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
                // Goes through the public touchEnded because defaultPosition is private. Both
                // arguments are ignored there, so their values do not matter.
                s.touchEnded(10, {0, 0});
                return nullptr;
            });
}
}  // namespace game
