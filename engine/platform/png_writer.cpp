/*
 * Turns RGBA pixels into PNG bytes with stb_image_write and saves them to disk. Encoding finishes
 * in memory before the file is opened, so a picture that cannot be encoded leaves an existing file
 * untouched. The vector overload checks the buffer size and then hands over to the pointer one.
 */
#include "engine/platform/png_writer.hpp"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <limits>

#include "engine/base/log.hpp"

namespace engine {

std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int w, int h) {
    std::vector<std::uint8_t> out;
    // The row stride w * 4 is passed as an int, so w may be at most 536870911.
    if (!rgba || w <= 0 || h <= 0 || w > std::numeric_limits<int>::max() / 4) return out;
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &out, w, h, 4, rgba, w * 4)) out.clear();
    return out;
}

bool savePng(const std::string& path, const std::uint8_t* rgba, int w, int h) {
    const std::vector<std::uint8_t> bytes = encodePng(rgba, w, h);
    if (bytes.empty()) {
        log::error("png: cannot encode a ", w, "x", h, " picture for ", path);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        log::error("png: cannot open ", path, " for writing");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here; the
    // partial file is then removed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        log::error("png: writing ", path, " failed");
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool savePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int w, int h) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        log::error("png: pixel buffer does not match ", w, "x", h, " for ", path);
        return false;
    }
    return savePng(path, rgba.data(), w, h);
}

}  // namespace engine
