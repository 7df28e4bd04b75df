/*
 * Drifts an object sideways in an endless loop while it is active; without a target it stays
 * still.
 */
#include "game/minigames/dino/clouds_anim.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"

namespace MgDino {

void CloudsAnim::onEnable() {
    if (!PosToMoveX) return;
    tween = engine::tween::moveX(transform(), PosToMoveX->position().x, TimeToMove)
                .setEase(engine::Ease::Linear)
                .setLoops(-1, engine::LoopType::Restart);
}

// The loop has no end of its own, so it must be stopped here.
void CloudsAnim::onDisable() { engine::tween::kill(&transform()); }

void registerCloudsAnim(engine::TypeRegistry& registry) {
    registry.add<CloudsAnim>("MgDino::CloudsAnim")
        .field("PosToMoveX", &CloudsAnim::PosToMoveX)
        .field("TimeToMove", &CloudsAnim::TimeToMove);
}

}  // namespace MgDino
