#include "game/home/bathroom/game_controller_pet_bathroom.hpp"

#include "game/interaction/touch_handler.hpp"
#include "game/home/bathroom/wash_element.hpp"

void GameControllerPetBathroom::awake() {
    TouchHandlerExtended::Init();
    // Fresh lists for this home scene. Elements that are already on the pet (mud grown while
    // the bathroom was still hidden in the carousel) stay listed, so the wash still counts them.
    WashElement::resetActiveLists();
}

void registerGameControllerPetBathroom(engine::TypeRegistry& r) { r.add<GameControllerPetBathroom>("GameControllerPetBathroom"); }
