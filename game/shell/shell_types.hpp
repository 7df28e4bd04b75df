#pragma once
// Registers the app shell's components: the loading curtain, the home buttons, the minigame
// canvas, the start-up, the fades and scene-change controls, and the minigame menu.
namespace engine {
class TypeRegistry;
}
namespace game {
void registerShell(engine::TypeRegistry& registry);
}
