/*
 * Counts a row's standing blocks before touching any of them, then either leaves its gaps and
 * scorch marks alone or makes the whole row ready for another use.
 */
#include "game/minigames/tnt/dirt_row.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/minigames/tnt/game_controller_tnt_game.hpp"

namespace TntGame {

bool DirtRow::CheckForLeftBlocks() {
    engine::Transform& t = transform();
    int left = 0;
    for (int i = 0; i < t.childCount(); ++i)
        if (t.child(i)->gameObject().activeSelf()) ++left;
    if (left > 2) return false;
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject& block = t.child(i)->gameObject();
        // Tested before the block is switched back on, so only blocks still standing give off
        // dust; blasted ones return silently.
        if (block.activeSelf() && GameControllerTntGame::instace)
            GameControllerTntGame::instace->PlayDirtParticles(block.transform().position());
        block.setActive(true);
        // Undoes the scorching a blast may have left on the block.
        if (auto* sprite = block.getComponent<engine::SpriteRenderer>()) sprite->sprite = spriteDirt;
    }
    return true;
}

void registerDirtRow(engine::TypeRegistry& registry) {
    registry.add<DirtRow>("TntGame::DirtRow")
        .field("spriteDirt", &DirtRow::spriteDirt)
        .op("CheckForLeftBlocks", &DirtRow::CheckForLeftBlocks);
}

}  // namespace TntGame
