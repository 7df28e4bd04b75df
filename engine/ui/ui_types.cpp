/*
 * Gathers the registration of the UI components into one call and the start-up of UI events into
 * another.
 */
#include "engine/ui/ui_types.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/key_button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/world_text.hpp"

namespace engine {

// A new UI component has to be added to this list to be registered with the others; Graphic goes
// in ahead of Image, which names it as its base.
void registerUiTypes(TypeRegistry& registry) {
    registerRectTransform(registry);
    registerCanvas(registry);
    registerCanvasGroup(registry);
    registerGraphic(registry);
    registerImage(registry);
    registerText(registry);
    registerWorldText(registry);
    registerButton(registry);
    registerKeyButton(registry);
    registerScrollRect(registry);
    registerAnimator(registry);
}

// The lookup creates the system on first use, so its result can be dropped.
void installUiServices(World& world) { UiEventSystem::of(world); }

}  // namespace engine
