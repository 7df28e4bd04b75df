/*
 * Registers the group's three fields by name with the type registry, and the mask, which has none,
 * by type alone.
 */
#include "engine/ui/canvas_group.hpp"

#include "engine/core/registry.hpp"

namespace engine {

void registerCanvasGroup(TypeRegistry& registry) {
    registry.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("interactable", &CanvasGroup::interactable);
    registry.add<RectMask>("RectMask");
}

}  // namespace engine
