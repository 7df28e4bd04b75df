#pragma once
// Small file helpers shared by the game and the build-time cooks.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>

namespace engine {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
/// A C file that closes itself.
using CFile = std::unique_ptr<std::FILE, FileCloser>;

/// Writes `pieces` one after another to `path` + ".tmp" and renames that over `path`, so a
/// reader meets the old file or the whole new one, never half of one. False when a step
/// fails; the temporary is removed then.
bool replaceFile(const std::filesystem::path& path, std::initializer_list<std::span<const std::byte>> pieces);

}  // namespace engine
