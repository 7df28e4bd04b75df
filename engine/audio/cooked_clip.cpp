/*
 * Stores a rendered clip as a 32-byte header followed by raw float samples, and reads it back only
 * if the header fits what the caller expects. The key from clipDefinitionKey() is written by
 * saveCookedClip() and compared by loadCookedClip(), so both must get it from the same name, text
 * and sample rate. Header and samples are plain memory images, so a file suits only machines with
 * the same byte order and float format.
 */
#include "engine/audio/cooked_clip.hpp"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/base/files.hpp"
#include "engine/base/large_block.hpp"

namespace engine {
namespace {

constexpr char kMagic[8] = {'W', 'O', 'B', 'P', 'C', 'M', '1', '\0'};
// Ten minutes at 384 kHz: what loadWav accepts at most, so a damaged size cannot ask for more.
constexpr std::uint64_t kMaxSamples = 10ull * 60 * 384000;

struct Header {
    char magic[8];
    std::uint64_t key;
    std::uint32_t sampleRate;
    std::uint32_t reserved;
    std::uint64_t count;
};
// The struct is written and read as raw bytes, so its size is part of the file format: 8 + 8 + 4 +
// 4 + 8 leaves no padding. A change of layout needs a new magic value, or old files would be
// misread.
static_assert(sizeof(Header) == 32);

bool readHeader(std::FILE* f, Header& h) {
    return std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0;
}

}  // namespace

std::uint64_t clipDefinitionKey(std::string_view name, std::string_view definition, int sampleRate) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view s) {
        for (const char c : s) {
            // The cast keeps the hash the same whether plain char is signed or not.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    };
    mix(name);
    // The zero byte separates the parts, so "ab" with "c" and "a" with "bc" hash differently. The
    // explicit length is needed because a view made from the literal alone would be empty.
    mix(std::string_view("\0", 1));
    mix(definition);
    mix(std::string_view("\0", 1));
    mix(std::to_string(sampleRate));
    return h;
}

bool isCookableName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..", and the character list below has no path
    // separators, so the file stays inside its folder.
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

std::filesystem::path cookedClipPath(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".pcm");
}

bool saveCookedClip(const AudioClip& clip, std::uint64_t key, const std::filesystem::path& path) {
    // Value-initialising zeroes `reserved`, so equal clips give equal files.
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.sampleRate = static_cast<std::uint32_t>(clip.sampleRate);
    h.count = clip.samples.size();
    return replaceFile(path, {std::as_bytes(std::span(&h, 1)), std::as_bytes(std::span(clip.samples))});
}

bool readCookedKey(const std::filesystem::path& path, std::uint64_t& key) {
    CFile f(std::fopen(path.c_str(), "rb"));
    Header h{};
    if (!f || !readHeader(f.get(), h)) return false;
    key = h.key;
    return true;
}

ClipPtr loadCookedClip(const std::filesystem::path& path, std::uint64_t key, int sampleRate, std::string name) {
    CFile f(std::fopen(path.c_str(), "rb"));
    Header h{};
    if (!f || !readHeader(f.get(), h)) return nullptr;
    // The count is checked before it sizes the buffer below.
    if (h.key != key || h.sampleRate != static_cast<std::uint32_t>(sampleRate) || h.count == 0 || h.count > kMaxSamples)
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    // The two music tracks are megabytes each, read at every launch: in large pages.
    clip->samples.reserve(static_cast<std::size_t>(h.count));
    // The advice comes between reserve() and resize() because resize() is the first to write to
    // the memory; it stays within the capacity, so the block does not move.
    adviseLargePages(clip->samples.data(), clip->samples.capacity() * sizeof(float));
    clip->samples.resize(static_cast<std::size_t>(h.count));
    if (std::fread(clip->samples.data(), sizeof(float), clip->samples.size(), f.get()) != clip->samples.size())
        return nullptr;  // cut short
    char extra;
    if (std::fread(&extra, 1, 1, f.get()) != 0) return nullptr;  // longer than it says: not ours
    return clip;
}

}  // namespace engine
