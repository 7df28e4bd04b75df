/*
 * Turns a relative resource path into a file under the first data root that has it, and reads that
 * file as text or bytes. The lookups go through find, which refuses unsafe paths and walks the
 * roots; the public methods differ in what they log and in whether they try the text extensions. A
 * missing or unreadable file is reported by the reading methods as nullopt plus a warning. The
 * root list is the only state, and its order decides which file wins.
 */
#include "engine/assets/assets.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/log.hpp"

namespace engine {
namespace {

constexpr std::array<std::string_view, 3> kTextExtensions{".xml", ".json", ".txt"};

// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

}  // namespace

Assets::Assets() : roots_{WOBBLE_COOKED_DIR, WOBBLE_DATA_DIR} {}

Assets::Assets(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}

void Assets::setRoots(std::vector<std::filesystem::path> roots) { roots_ = std::move(roots); }

void Assets::addRoot(std::filesystem::path root) { roots_.push_back(std::move(root)); }

bool Assets::isSafePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    // A drive letter ("C:...") is absolute on Windows.
    if (path.size() >= 2 && path[1] == ':') return false;
    // Backslashes count as separators too, so a path cannot climb out on any platform.
    std::size_t start = 0;
    // The bound is <= so that a path ending in a separator still has its last, empty component
    // checked; substr accepts start == size. Only whole components count: "a/../b" is refused at
    // its second one, "a..b" passes.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Assets::find(std::string_view path,
                                                  std::span<const std::string_view> extensions) const {
    if (!isSafePath(path)) {
        log::warning("refused resource path \"", path, "\": it must be relative and stay inside the data folders");
        return std::nullopt;
    }
    const std::filesystem::path relative{std::string(path)};
    std::error_code ec;
    // A root's extensions are tried before the next root, so "x.json" in the first root beats a
    // plain "x" in the second. With the error_code overload a filesystem error counts as not
    // found.
    for (const auto& root : roots_) {
        std::filesystem::path candidate = root / relative;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        for (std::string_view ext : extensions) {
            std::filesystem::path withExt = root / std::filesystem::path(std::string(path) + std::string(ext));
            if (std::filesystem::is_regular_file(withExt, ec)) return withExt;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Assets::resolvePath(std::string_view path,
                                                         std::span<const std::string_view> extensions) const {
    auto found = find(path, extensions);
    // find has already logged a refused path, so only a well-formed one that was not found is
    // logged here.
    if (!found && isSafePath(path)) log::warning("missing resource: ", path);
    return found;
}

bool Assets::exists(std::string_view path, std::span<const std::string_view> extensions) const {
    // Checking first keeps find from logging a refusal during a probe.
    return isSafePath(path) && find(path, extensions).has_value();
}

std::optional<std::string> Assets::readText(std::string_view path) const {
    auto file = resolvePath(path, kTextExtensions);
    if (!file) return std::nullopt;
    auto text = readFile(*file);
    if (!text) log::warning("cannot read resource: ", file->string());
    return text;
}

std::optional<std::string> Assets::readTextFirst(std::initializer_list<std::string_view> paths) const {
    std::string tried;
    for (std::string_view path : paths) {
        if (auto file = find(path, kTextExtensions)) {
            // The first path found settles the outcome: if it cannot be read, later paths are not
            // tried.
            if (auto text = readFile(*file)) return text;
            log::warning("cannot read resource: ", file->string());
            return std::nullopt;
        }
        if (!tried.empty()) tried += ", ";
        tried += path;
    }
    log::warning("missing resource: ", tried);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Assets::readBytes(std::string_view path) const {
    auto file = resolvePath(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        log::warning("cannot read resource: ", file->string());
        return std::nullopt;
    }
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace engine
