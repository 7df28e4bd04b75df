/*
 * Turns encoded pictures into RGBA8 pixels through stb_image and writes pixels back out as PNG.
 * loadPng reads the file's bytes and leaves the decoding to decode, which returns an Image holding
 * its own copy. withPixels decodes the same way but lends stb's buffer to a callback, saving that
 * copy. Failures come back as nullopt or false, with a reason stored when the caller passed an
 * error string.
 */
#include "engine/assets/image.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace engine {

// Negative sides count as zero for the buffer, though width and height keep the values given. The
// cast comes first so that the product is computed in size_t, not int.
Image::Image(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4, 0) {}

std::optional<Image> Image::loadPng(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = decode(bytes, error);
    // decode knows no file name, so the path goes in front of its reason here.
    if (!image && error) *error = file.string() + ": " + *error;
    return image;
}

bool Image::withPixels(const std::filesystem::path& file,
                       const std::function<void(int w, int h, const std::uint8_t* rgba)>& use, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return false;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // stb_image takes the length as an int, so larger input must be turned away before the cast
    // below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = file.string() + ": no picture data";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
        return false;
    }
    // Frees stb's buffer on return, also when use throws; the pixels are valid only during the
    // callback.
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(data, stbi_image_free);
    use(w, h, data);
    return true;
}

std::optional<Image> Image::decode(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = "no picture data";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four bytes a pixel whatever the file stores; channels receives the
    // file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

bool Image::savePng(const std::filesystem::path& file, std::string* error) const {
    // The encoder reads width * height * 4 bytes, and the fields are public, so a mismatch must
    // stop here.
    if (empty() || pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        if (error) *error = "empty or malformed picture";
        return false;
    }
    std::vector<std::uint8_t> encoded;
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &encoded, width, height, 4, pixels.data(), width * 4)) {
        if (error) *error = "cannot encode PNG";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    // Closing flushes the stream, so the test below also sees a write that fails late.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
