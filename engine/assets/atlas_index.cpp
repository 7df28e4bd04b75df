/*
 * Reads the JSON index of an atlas into checked page and sprite tables and answers lookups on
 * them. load reads the file and hands its text to parse, which takes pages before sprites because
 * each sprite rect is checked against its page. The first malformed entry rejects the whole index,
 * so a caller never gets a half-filled one. parse leaves the sprites sorted by name, and find
 * depends on that for its binary search.
 */
#include "engine/assets/atlas_index.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {
namespace {

using nlohmann::json;

// Leaves out untouched unless the value is an integer; 12.0 is a float to the JSON library and is
// refused.
bool readInt(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    out = j.get<int>();
    return true;
}

bool readFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return std::isfinite(out);
}

// 1 to 16 hex digits, not all zero.
bool readHexKey(const std::string& text, std::uint64_t& out) {
    // Sixteen digits of four bits fill the 64-bit result exactly, so the shift below drops
    // nothing. Only lowercase letters pass; "1f" gives 1 * 16 + 15 = 31.
    if (text.empty() || text.size() > 16) return false;
    out = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        out = out << 4 | static_cast<std::uint64_t>(digit);
    }
    // Zero is refused because a page key of 0 stands for no key.
    return out != 0;
}

}  // namespace

std::optional<AtlasIndex> AtlasIndex::parse(std::string_view text, const std::filesystem::path& dir,
                                            std::string* error) {
    auto fail = [&](std::string why) -> std::optional<AtlasIndex> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // With exceptions turned off, bad syntax yields a discarded value. The object test must come
    // before root.value(), which throws on other types.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("not a JSON object");

    AtlasIndex index;
    index.dir_ = dir;
    const json& pages = root.value("pages", json::array());
    if (!pages.is_array()) return fail("\"pages\" is not an array");
    for (const json& p : pages) {
        AtlasPage page;
        if (!p.is_object() || !p.contains("file") || !p["file"].is_string()) return fail("a page has no file");
        page.file = p["file"].get<std::string>();
        // A missing field becomes a JSON null, which readInt refuses.
        if (!readInt(p.value("width", json()), page.width) || !readInt(p.value("height", json()), page.height) ||
            page.width <= 0 || page.height <= 0)
            return fail("page " + page.file + " has no size");
        if (p.contains("key")) {
            // Hex text: a JSON number cannot hold 64 bits.
            const json& k = p["key"];
            if (!k.is_string() || !readHexKey(k.get<std::string>(), page.key))
                return fail("page " + page.file + " has a malformed key");
        }
        index.pages_.push_back(std::move(page));
    }

    const json& sprites = root.value("sprites", json::object());
    if (!sprites.is_object()) return fail("\"sprites\" is not an object");
    for (const auto& [name, s] : sprites.items()) {
        SpriteInfo info;
        info.name = name;
        if (!s.is_object()) return fail("sprite " + name + " is not an object");
        const json& rect = s.value("rect", json());
        // The size test comes before rect[0] to rect[3], so a short array is never indexed.
        if (!readInt(s.value("page", json()), info.page) || !rect.is_array() || rect.size() != 4 ||
            !readInt(rect[0], info.x) || !readInt(rect[1], info.y) || !readInt(rect[2], info.w) ||
            !readInt(rect[3], info.h))
            return fail("sprite " + name + " has no page or rect");
        if (info.page < 0 || info.page >= static_cast<int>(index.pages_.size()))
            return fail("sprite " + name + " names page " + std::to_string(info.page) + ", which is not listed");
        const AtlasPage& page = index.pages_[info.page];
        // The far edges may touch the page's: on a page 256 wide, x 192 with w 64 passes and x 193
        // does not.
        if (info.w <= 0 || info.h <= 0 || info.x < 0 || info.y < 0 || info.x + info.w > page.width ||
            info.y + info.h > page.height)
            return fail("sprite " + name + " has a rect outside its page");
        // pivot and ppu are optional; without them SpriteInfo's defaults, the centre and 100,
        // stand.
        if (s.contains("pivot")) {
            const json& pv = s["pivot"];
            if (!pv.is_array() || pv.size() != 2 || !readFloat(pv[0], info.pivot.x) || !readFloat(pv[1], info.pivot.y))
                return fail("sprite " + name + " has a malformed pivot");
        }
        if (s.contains("ppu") && (!readFloat(s["ppu"], info.ppu) || info.ppu <= 0.0f))
            return fail("sprite " + name + " has a malformed ppu");
        index.sprites_.push_back(std::move(info));
    }
    // find's binary search needs this order, so the two comparisons must stay in step.
    std::sort(index.sprites_.begin(), index.sprites_.end(),
              [](const SpriteInfo& a, const SpriteInfo& b) { return a.name < b.name; });
    return index;
}

std::optional<AtlasIndex> AtlasIndex::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::error("atlas index not found: ", file.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    // Page files are named relative to the index, so its own folder is passed as dir.
    auto index = parse(text.str(), file.parent_path(), &why);
    if (!index) log::error("atlas index ", file.string(), " refused: ", why);
    return index;
}

const SpriteInfo* AtlasIndex::find(std::string_view name) const {
    auto it = std::lower_bound(sprites_.begin(), sprites_.end(), name,
                               [](const SpriteInfo& s, std::string_view n) { return s.name < n; });
    // lower_bound gives the first name not less than the one asked for, which may be another
    // sprite or the end. The pointer is into sprites_ and must not outlive the index.
    return it != sprites_.end() && it->name == name ? &*it : nullptr;
}

const SpriteInfo* AtlasIndex::findOrMissing(std::string_view name) const {
    if (const SpriteInfo* s = find(name)) return s;
    return find(kMissing);
}

std::uint64_t AtlasIndex::pageKey(int page) const {
    return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(page)].key : 0;
}

std::filesystem::path AtlasIndex::pagePath(int page) const {
    // An unknown page gives an empty path, not dir_ itself.
    if (page < 0 || page >= static_cast<int>(pages_.size())) return {};
    return dir_ / pages_[page].file;
}

}  // namespace engine
