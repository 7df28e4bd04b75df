#pragma once
// Registers the app shell's components: the loading curtain, the home buttons, the minigame canvas.
namespace engine {
class TypeRegistry;
}
namespace game {
void registerShell(engine::TypeRegistry& registry);
}
