#pragma once
// Resource lookup by path over a list of data roots (the cooked assets and the data folder
// by default). Paths are relative, '/'-separated, and may never leave the roots.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets {
public:
    /// Searches the compiled-in roots: the cooked assets, then the data folder.
    Assets();
    /// Searches exactly these roots, in order.
    explicit Assets(std::vector<std::filesystem::path> roots);

    /// Replaces the search list (e.g. from `--data`); earlier roots win.
    void setRoots(std::vector<std::filesystem::path> roots);
    /// Adds a root searched after the others.
    void addRoot(std::filesystem::path root);
    [[nodiscard]] const std::vector<std::filesystem::path>& roots() const { return roots_; }

    /// True for a non-empty relative path with no ".." component (what lookups accept).
    [[nodiscard]] static bool isSafePath(std::string_view path);

    /// The file the path names in the first root that has it, trying `extensions`
    /// (e.g. ".wav") after the path as given; logs one line when there is none.
    [[nodiscard]] std::optional<std::filesystem::path> resolvePath(
        std::string_view path, std::span<const std::string_view> extensions = {}) const;
    /// Like resolvePath, without the log line: for probing.
    [[nodiscard]] bool exists(std::string_view path, std::span<const std::string_view> extensions = {}) const;

    /// A text resource: the path as given, else with ".xml", ".json" or ".txt"; logs when missing.
    [[nodiscard]] std::optional<std::string> readText(std::string_view path) const;
    /// The first of these text resources that exists ("Game/…" before "Model/…"); one log line if none does.
    [[nodiscard]] std::optional<std::string> readTextFirst(std::initializer_list<std::string_view> paths) const;
    /// A file's bytes, the path taken as given; logs when missing.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> readBytes(std::string_view path) const;

private:
    std::optional<std::filesystem::path> find(std::string_view path, std::span<const std::string_view> extensions) const;
    std::vector<std::filesystem::path> roots_;
};

}  // namespace engine
