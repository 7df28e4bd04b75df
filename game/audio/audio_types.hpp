#pragma once
// Registers the game's audio components: the sound-effect manager, the throw-away sound
// players and the music player.
namespace engine {
class TypeRegistry;
}
namespace game {
/// Registers AudioManager, AutoDestroyAudio, AutoDestroyAudioObject and MusicManager.
void registerAudio(engine::TypeRegistry& registry);
}  // namespace game
