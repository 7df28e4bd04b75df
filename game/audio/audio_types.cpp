/*
 * Hands one registry to each audio component's own registration function, so that a single call
 * covers them all.
 */
#include "game/audio/audio_types.hpp"

#include "game/audio/audio_manager.hpp"
#include "game/audio/auto_destroy_audio.hpp"
#include "game/audio/music_manager.hpp"

namespace game {
void registerAudio(engine::TypeRegistry& registry) {
    registerAudioManager(registry);
    registerAutoDestroyAudio(registry);
    registerMusicManager(registry);
}
}  // namespace game
