#pragma once
// The cooked atlas index (atlas/atlas.json): where each sprite sits on which page.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

/// One sprite of the atlas. The rect is in page pixels from the page's top-left corner
/// (as the PNG is stored); the pivot is a fraction of the rect from its bottom-left corner.
struct SpriteInfo {
    std::string name;            ///< "<area>/<name>", e.g. "pet/body"
    int page = 0;                ///< index into AtlasIndex::pages()
    int x = 0, y = 0, w = 0, h = 0;
    glm::vec2 pivot{0.5f, 0.5f};
    float ppu = 100.0f;          ///< page pixels per world unit
};

/// One atlas page: its PNG file (relative to the index), size, and the key of its pixels that
/// its packed copy must carry (0: the index names none; page_file.hpp).
struct AtlasPage {
    std::string file;
    int width = 0;
    int height = 0;
    std::uint64_t key = 0;
};

class AtlasIndex {
public:
    /// The name of the magenta stand-in region every cooked atlas carries.
    static constexpr std::string_view kMissing = "__missing";

    /// Reads an atlas.json; nullopt (and one error line in the log) if it is absent or malformed.
    static std::optional<AtlasIndex> load(const std::filesystem::path& file);
    /// Parses index text; nullopt with the reason in `error`. Page paths resolve against `dir`.
    static std::optional<AtlasIndex> parse(std::string_view json, const std::filesystem::path& dir = {},
                                           std::string* error = nullptr);

    /// The sprite of that name, or nullptr when the atlas has none.
    [[nodiscard]] const SpriteInfo* find(std::string_view name) const;
    /// The sprite of that name, else the "__missing" region (nullptr only if that is absent too).
    [[nodiscard]] const SpriteInfo* findOrMissing(std::string_view name) const;
    /// Every sprite, sorted by name.
    [[nodiscard]] const std::vector<SpriteInfo>& sprites() const { return sprites_; }
    [[nodiscard]] const std::vector<AtlasPage>& pages() const { return pages_; }
    /// The full path of a page's PNG.
    [[nodiscard]] std::filesystem::path pagePath(int page) const;
    /// The key of a page's pixels (0 for none or no such page).
    [[nodiscard]] std::uint64_t pageKey(int page) const;

private:
    std::vector<SpriteInfo> sprites_;
    std::vector<AtlasPage> pages_;
    std::filesystem::path dir_;
};

}  // namespace engine
