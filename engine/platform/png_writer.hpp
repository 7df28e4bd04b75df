#pragma once
// Writes screenshots. (Decoding lives with the assets; this floor only needs to write.)
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Encodes w*h straight-alpha RGBA pixels (top row first) as PNG bytes; empty on failure.
std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int w, int h);
/// Writes the pixels to `path` as a PNG. False (with a log line) when it could not be written.
bool savePng(const std::string& path, const std::uint8_t* rgba, int w, int h);
/// Same, for a buffer of exactly w*h*4 bytes.
bool savePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int w, int h);

}  // namespace engine
