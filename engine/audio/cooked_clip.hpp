#pragma once
// Clips rendered at build time (tools/sound_cook.cpp) and read back at start as raw samples,
// so that a launch does not spend its first tenth of a second synthesising. Each file carries
// the key of the definition it was rendered from; a file whose key does not match is ignored
// and the clip is rendered as before, so an edited definition never plays a stale sound.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.hpp"

namespace engine {

/// A stable 64-bit hash (FNV-1a) of a definition's text, its name and the sample rate.
std::uint64_t clipDefinitionKey(std::string_view name, std::string_view definition, int sampleRate);

/// True for names that can be a file name as they stand (letters, digits, '_', '-', '.' but
/// not leading); others are never cooked and render at run time.
bool isCookableName(std::string_view name);

/// Where the cooked clip of `name` lives under `folder` (for cookable names).
std::filesystem::path cookedClipPath(const std::filesystem::path& folder, std::string_view name);

/// Writes the clip's samples with `key` (to a temporary file renamed into place, so a cook cut
/// short never leaves half a clip). False on failure.
bool saveCookedClip(const AudioClip& clip, std::uint64_t key, const std::filesystem::path& path);

/// The key stored in a cooked file; nothing when the file is missing or not a cooked clip.
bool readCookedKey(const std::filesystem::path& path, std::uint64_t& key);

/// The clip in `path` when it was cooked from `key` at `sampleRate`; nullptr when the file is
/// missing, stale or damaged (no log line: the caller renders the clip instead).
ClipPtr loadCookedClip(const std::filesystem::path& path, std::uint64_t key, int sampleRate, std::string name);

}  // namespace engine
