#include "game/game_types.hpp"

#include "engine/core/registry.hpp"
#include "game/audio/audio_types.hpp"
#include "game/interaction/animate_game_object.hpp"
#include "game/interaction/animate_ui.hpp"
#include "game/interaction/camera_fitting.hpp"
#include "game/interaction/interaction_types.hpp"
#include "game/interaction/modal_animation.hpp"
#include "game/minigames/climber/climber_types.hpp"
#include "game/minigames/common/minigame_common_types.hpp"
#include "game/minigames/tnt/tnt_types.hpp"
#include "game/minigames/duck/duck_types.hpp"
#include "game/minigames/dino/dino_types.hpp"
#include "game/minigames/pick/pick_types.hpp"
#include "game/minigames/lumberjack/lumberjack_types.hpp"
#include "game/minigames/whack/whack_types.hpp"
#include "game/motion/motion_types.hpp"
#include "game/home/bedroom/bedroom_types.hpp"
#include "game/home/shell/home_shell_types.hpp"
#include "game/home/kitchen/kitchen_types.hpp"
#include "game/home/lab/lab_types.hpp"
#include "game/home/bathroom/bathroom_types.hpp"
#include "game/home/pet/pet.hpp"
#include "game/parental/parental_control.hpp"
#include "game/services/ads_types.hpp"
#include "game/services/analytics_types.hpp"
#include "game/shell/shell_types.hpp"

namespace game {
void registerGameTypes() {
    auto& r = engine::TypeRegistry::global();
    registerPet(r);
    registerAudio(r);
    registerCameraFitting(r);
    registerInteraction(r);
    registerHomeShell(r);
    registerKitchen(r);  // after the interaction types its food derives from
    registerLab(r);      // likewise its potions
    registerAnimateGameObject(r);
    registerAnimateUI(r);
    registerModalAnimation(r);
    registerBedroom(r);
    registerPetBathroom(r);  // after the interaction types its tools derive from
    registerPetParts(r);
    registerShell(r);
    registerMinigameCommon(r);
    registerWhack(r);  // after the pool and the coin base it derives from
    registerMotion(r);
    registerTnt(r);  // after the pool and the coin base it derives from
    registerClimber(r);
    registerDuckShoot(r);
    registerDinoGame(r);
    registerPick(r);   // after the receiver and the coin base it derives from
    registerLumberjack(r);
    registerLocalisationAndGate(r);
    registerAds(r);
    registerAnalytics(r);
}
}  // namespace game
