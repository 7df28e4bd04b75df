/*
 * Puts the registration of the touch, drag, pooling, feedback, button and backdrop components
 * behind one call. Camera fitting and modal animation have registration functions of their own,
 * which are not called here.
 */
#include "game/interaction/interaction_types.hpp"

#include "game/interaction/backdrop_camera.hpp"
#include "game/interaction/drag_game_object.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_feedback.hpp"
#include "game/interaction/touch_game_object.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/interaction/world_buttons.hpp"

void registerInteraction(engine::TypeRegistry& r) {
    registerTouchDispatch(r);  // first: the others name TouchHandlerInterface as their base
    registerDragGameObject(r);
    registerTouchGameObjects(r);
    registerObjectPooling(r);
    registerTouchFeedback(r);
    registerWorldButtons(r);
    registerBackdropCamera(r);
}
