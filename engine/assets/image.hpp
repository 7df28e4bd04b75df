#pragma once
// An RGBA8 picture in memory: what PNG files decode to and what atlas pages are built from.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Straight (not premultiplied) RGBA8 pixels, rows from the top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    Image() = default;
    /// A fully transparent picture of the given size.
    Image(int w, int h);

    /// Decodes a PNG (or any format stb_image reads) file; nullopt with a reason in `error`.
    static std::optional<Image> loadPng(const std::filesystem::path& file, std::string* error = nullptr);
    /// Decodes a picture file and hands its RGBA pixels (top row first) to `use` without
    /// keeping a copy, for pictures that go straight to the renderer (an atlas page is 16 MB).
    /// False, with a reason in `error`, when it cannot be read; `use` is then not called.
    static bool withPixels(const std::filesystem::path& file,
                           const std::function<void(int w, int h, const std::uint8_t* rgba)>& use,
                           std::string* error = nullptr);
    /// Decodes an encoded picture held in memory.
    static std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    /// Writes the picture as a PNG; false (with a reason in `error`) if it could not be written.
    bool savePng(const std::filesystem::path& file, std::string* error = nullptr) const;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    /// The four bytes of pixel (x, y); x and y must be inside the picture.
    std::uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace engine
