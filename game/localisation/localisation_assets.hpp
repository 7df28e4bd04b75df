#pragma once
// Where the text, string and voice tables are read from: the game's data roots, which tests and
// `wobble validate` may point elsewhere. Resources are tried "Game/…" first, then "Model/…".
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"

namespace Model {

struct FoundResource {
    std::string source;  ///< "Game/" or "Model/"
    std::string name;    ///< the resource as found, e.g. "Game/multilanguage-text.xml"
    std::string text;
};

/// The lookup the localisation uses (the compiled-in roots unless replaced).
engine::Assets& localisationAssets();
/// Replaces the roots (tests); an empty list goes back to the compiled-in ones.
void setLocalisationRoots(std::vector<std::filesystem::path> roots);

/// The first of "Game/<name>" and "Model/<name>" that exists, with `extension` tried after the
/// bare name; nothing (and one log line) when neither does.
std::optional<FoundResource> readLocalisedResource(const std::string& name, const std::string& extension);

}  // namespace Model
