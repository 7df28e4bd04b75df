/*
 * Converts WAV data to mono float clips at a chosen rate, and clips back to 16-bit WAV. loadWav
 * reads a file into memory and passes it to decodeWav, which walks the chunks, checks the format,
 * decodes and mixes each frame, then resamples. Rejected input goes through fail, which logs the
 * reason and returns an empty clip, so callers get a clip object either way. saveWav builds the
 * whole file in memory before writing it.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// Bounds that keep a hostile or broken file from asking for absurd amounts of memory.
constexpr std::uint64_t kMaxWavBytes = 64ull * 1024 * 1024;
// These limits apply to the rate stored in the file, not to the targetRate a caller asks for.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr double kMaxSeconds = 600.0;

// WAV numbers are little-endian; building them from single bytes works on any host and at any
// alignment.
std::uint16_t readU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t readU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The format chunk's fields as read; decodeWav checks them before a sample is decoded.
struct Format {
    int encoding = 0;  // 1 integer PCM, 3 IEEE float
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

std::string stemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The clip keeps the label's stem as its name, the same name a successful load would give it.
ClipPtr fail(const std::string& label, const std::string& reason) {
    log::warning("audio: cannot load '", label, "': ", reason);
    return makeEmptyClip(stemOf(label));
}

// Expects a format decodeWav has accepted and reads bits / 8 bytes at p. Integer samples are
// divided by half their range, so the lowest value gives -1 and the highest falls just short of 1.
float decodeSample(const unsigned char* p, const Format& f) {
    switch (f.bits) {
        // 8-bit WAV is unsigned with its midpoint at 128: 0 becomes -1, 128 becomes 0 and 255
        // about 0.992.
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(readU16(p))) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Extends the sign from 24 bits: 0xFFFFFF is 16777215, and taking away 16777216 gives
            // -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        case 32:
            if (f.encoding == 3) {
                float v;
                std::uint32_t bits = readU32(p);
                std::memcpy(&v, &bits, sizeof v);
                // NaN or infinity would spread through mixing and resampling, so it becomes
                // silence.
                if (!std::isfinite(v)) return 0.0f;
                return std::clamp(v, -1.0f, 1.0f);
            }
            // A float cannot hold every 32-bit integer, so the division is done in double and
            // rounded once at the end.
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(readU32(p))) / 2147483648.0);
    }
    return 0.0f;
}

}  // namespace

ClipPtr makeEmptyClip(std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    return clip;
}

// Each output sample is looked up at its time in the input and blended from the two samples around
// it. Going from 22050 to 44100, three samples become six, read at 0, 0.5, 1, 1.5, 2 and 2.5; the
// last has no right neighbour and repeats the final sample. Equal or non-positive rates and empty
// input return the input unchanged.
std::vector<float> resampleLinear(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate <= 0 || toRate <= 0 || fromRate == toRate || in.empty()) return in;
    const auto outCount = static_cast<std::size_t>(
        std::llround(static_cast<double>(in.size()) * toRate / static_cast<double>(fromRate)));
    // A very short input can round to zero samples; keeping one stops the clip from turning empty.
    std::vector<float> out(std::max<std::size_t>(outCount, 1));
    const double step = static_cast<double>(fromRate) / toRate;
    const std::size_t last = in.size() - 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double src = static_cast<double>(i) * step;
        const auto i0 = std::min(static_cast<std::size_t>(src), last);
        // At the last sample both indices are equal, so the difference is zero and frac has no
        // effect.
        const std::size_t i1 = std::min(i0 + 1, last);
        const auto frac = static_cast<float>(src - static_cast<double>(i0));
        out[i] = in[i0] + (in[i1] - in[i0]) * frac;
    }
    return out;
}

ClipPtr decodeWav(const unsigned char* data, std::size_t size, const std::string& label, int targetRate) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(label, "not a WAV file");

    std::optional<Format> fmt;
    const unsigned char* pcm = nullptr;
    std::size_t pcmBytes = 0;
    // Skips "RIFF", the size field and "WAVE"; the bounds come from size, not from the length the
    // file claims.
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* id = data + pos;
        const std::uint64_t chunkSize = readU32(data + pos + 4);
        const std::size_t body = pos + 8;
        // The loop condition ensures body <= size, so the subtraction cannot wrap; after this test
        // the whole chunk can be read.
        if (chunkSize > size - body) return fail(label, "truncated '" + std::string(reinterpret_cast<const char*>(id), 4) + "' chunk");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize < 16) return fail(label, "format chunk too short");
            const unsigned char* f = data + body;
            Format out;
            out.encoding = readU16(f);
            out.channels = readU16(f + 2);
            // Capped so the cast cannot turn negative; a capped rate still fails the range check
            // below.
            out.rate = static_cast<int>(std::min<std::uint32_t>(readU32(f + 4), 0x7fffffff));
            out.blockAlign = readU16(f + 12);
            out.bits = readU16(f + 14);
            if (out.encoding == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real tag leads the sub-format GUID
                if (chunkSize < 40) return fail(label, "extensible format chunk too short");
                out.encoding = readU16(f + 24);
            }
            fmt = out;
        } else if (std::memcmp(id, "data", 4) == 0 && pcm == nullptr) {
            pcm = data + body;
            pcmBytes = static_cast<std::size_t>(chunkSize);
        }
        // An odd chunk has one pad byte: a body at 20 with 5 bytes puts the next chunk at 26.
        pos = body + static_cast<std::size_t>(chunkSize) + (chunkSize & 1);  // chunks are word-aligned
    }
    if (!fmt) return fail(label, "no format chunk");
    if (pcm == nullptr) return fail(label, "no data chunk");

    const Format& f = *fmt;
    const bool intOk = f.encoding == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool floatOk = f.encoding == 3 && f.bits == 32;
    if (!intOk && !floatOk)
        return fail(label, log::concat("unsupported encoding ", f.encoding, " with ", f.bits, " bits"));
    if (f.channels != 1 && f.channels != 2) return fail(label, log::concat("unsupported channel count ", f.channels));
    if (f.rate < kMinRate || f.rate > kMaxRate) return fail(label, log::concat("unsupported sample rate ", f.rate));
    // 16-bit stereo must say 2 * 16 / 8 = 4. This also rules out a zero divisor below and keeps
    // both channels inside the frame.
    if (f.blockAlign != f.channels * f.bits / 8) return fail(label, "inconsistent block size");

    // Integer division drops an incomplete frame at the end.
    const std::size_t frames = pcmBytes / static_cast<std::size_t>(f.blockAlign);
    if (frames == 0) return fail(label, "no samples");
    if (static_cast<double>(frames) / f.rate > kMaxSeconds) return fail(label, "longer than 10 minutes");

    std::vector<float> mono(frames);
    const int bytesPer = f.bits / 8;
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char* p = pcm + i * static_cast<std::size_t>(f.blockAlign);
        float v = decodeSample(p, f);
        // The average of two samples in -1..1 stays in that range, where a plain sum could reach
        // 2.
        if (f.channels == 2) v = 0.5f * (v + decodeSample(p + bytesPer, f));
        mono[i] = v;
    }

    auto clip = std::make_shared<AudioClip>();
    clip->name = stemOf(label);
    // A targetRate of zero or less keeps the file's own rate, and resampleLinear then returns the
    // samples as they are.
    clip->sampleRate = targetRate > 0 ? targetRate : f.rate;
    clip->samples = resampleLinear(mono, f.rate, clip->sampleRate);
    return clip;
}

ClipPtr loadWav(const std::string& path, int targetRate) {
    // Opening at the end makes tellg report the file size, which is checked before any buffer is
    // allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail(path, "file not found or unreadable");
    const std::streamoff end = in.tellg();
    if (end < 0) return fail(path, "unreadable");
    if (static_cast<std::uint64_t>(end) > kMaxWavBytes) return fail(path, "file larger than 64 MiB");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(end));
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), end)) return fail(path, "read error");
    // An empty file arrives with size 0 and is refused by the header length test before its data
    // is touched.
    return decodeWav(bytes.data(), bytes.size(), path, targetRate);
}

bool saveWav(const AudioClip& clip, const std::string& path) {
    // Caps the samples at 1073741816, so the byte count and the RIFF size, 36 larger, fit in 32
    // bits.
    if (clip.sampleRate <= 0 || clip.samples.size() > 0x7ffffff0u / 2) return false;
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    // The header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's
    // start. The helpers below write through at without a bounds check, so a new field must be
    // added to this sum.
    std::vector<unsigned char> out(44 + static_cast<std::size_t>(dataBytes));
    std::size_t at = 0;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<unsigned char>(t[i]);
    };
    auto u16 = [&](std::uint32_t v) {
        out[at++] = static_cast<unsigned char>(v & 0xff);
        out[at++] = static_cast<unsigned char>((v >> 8) & 0xff);
    };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
    // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes, a size of
    // 236 and a file of 244.
    tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
    // In order: chunk length 16, integer PCM, one channel, rate, bytes per second, 2 bytes a
    // frame, 16 bits.
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(dataBytes);
    for (float s : clip.samples) {
        // Clamping keeps the scaled value inside int16, and NaN or infinity is written as silence.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 maps -1 and 1 to -32767 and 32767; decodeSample divides by 32768, so a
        // reloaded peak is slightly below 1.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace engine
