/*
 * Holds one process-wide lookup for localisation data and finds a table by trying two path
 * prefixes in order, handing back its text with the name it was found under.
 */
#include "game/localisation/localisation_assets.hpp"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/base/log.hpp"

namespace Model {

engine::Assets& localisationAssets() {
    static engine::Assets assets;
    return assets;
}

void setLocalisationRoots(std::vector<std::filesystem::path> roots) {
    if (roots.empty()) {
        localisationAssets() = engine::Assets();
    } else {
        localisationAssets().setRoots(std::move(roots));
    }
}

std::optional<FoundResource> readLocalisedResource(const std::string& name, const std::string& extension) {
    const engine::Assets& assets = localisationAssets();
    const std::array<std::string_view, 1> ext{extension};
    for (const char* source : {"Game/", "Model/"}) {
        const std::string path = source + name;
        if (!assets.exists(path, ext)) continue;
        const auto file = assets.resolvePath(path, ext);
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // An existing file that cannot be read ends the search; the other prefix is not tried.
        if (!in) {
            engine::log::warning("cannot read resource: ", file->string());
            return std::nullopt;
        }
        // The extension is added only when the file has it and the path lacks it:
        // "multilanguage-text" found as an .xml file is reported as "Game/multilanguage-text.xml",
        // while a file found bare keeps its bare name.
        const bool withExt = file->extension() == extension;
        return FoundResource{source, path + (withExt && !path.ends_with(extension) ? extension : ""), std::move(text).str()};
    }
    engine::log::warning("missing resource: Game/", name, " and Model/", name);
    return std::nullopt;
}

}  // namespace Model
