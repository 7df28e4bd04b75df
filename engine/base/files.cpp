/*
 * Carries one success flag through write, flush and close, and lets the rename touch the target
 * only if all three went well.
 */
#include "engine/base/files.hpp"

#include <system_error>

namespace engine {

bool replaceFile(const std::filesystem::path& path, std::initializer_list<std::span<const std::byte>> pieces) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    bool opened = false, written = false;
    {
        CFile f(std::fopen(tmp.c_str(), "wb"));
        if (f) {
            opened = true;
            written = true;
            for (const auto& piece : pieces)
                if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), f.get()) != piece.size()) {
                    written = false;
                    break;
                }
            // fclose reports what the last buffered write could not do.
            written = std::fflush(f.get()) == 0 && written;
            // fclose stands left of && so the file is closed even after a failed write, and
            // release() keeps CFile from closing it a second time.
            written = std::fclose(f.release()) == 0 && written;
        }
    }
    std::error_code ec;
    // With ec passed in, a failed rename is reported there instead of thrown.
    if (written) std::filesystem::rename(tmp, path, ec);
    if (!written || ec) {
        if (opened) std::filesystem::remove(tmp, ec);  // ours; anything else there is not
        return false;
    }
    return true;
}

}  // namespace engine
