/*
 * Wraps utf8proc for whole-string normalisation, counting and case mapping. Normalisation hands
 * the entire text to utf8proc_map through mapped(), while counting, case mapping and mark removal
 * walk it one code point at a time through eachCodepoint(). Malformed input falls back to the
 * original bytes, or to a byte count, so callers that must tell the difference have to ask
 * isValidUtf8() themselves.
 */
#include "engine/base/text_utils.hpp"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace engine::text {
namespace {

const utf8proc_uint8_t* bytes(std::string_view s) { return reinterpret_cast<const utf8proc_uint8_t*>(s.data()); }

// utf8proc_map with `options`; the input unchanged when it is not valid UTF-8.
std::string mapped(std::string_view s, int options) {
    if (s.empty()) return {};
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(bytes(s), static_cast<utf8proc_ssize_t>(s.size()), &out,
                                            static_cast<utf8proc_option_t>(options));
    // utf8proc allocates the result with malloc, hence free as the deleter; taking ownership
    // before the error test covers both returns.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    if (n < 0 || !out) return std::string(s);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

// Calls fn(codepoint) for each code point; false (having called nothing) on malformed text.
template <typename F>
bool eachCodepoint(std::string_view s, F fn) {
    // The full check up front guarantees n > 0 in the loop, where a negative error code would step
    // p backwards.
    if (!isValidUtf8(s)) return false;
    const utf8proc_uint8_t* p = bytes(s);
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        fn(cp);
        p += n;
        left -= n;
    }
    return true;
}

void append(std::string& out, utf8proc_int32_t cp) {
    // Four bytes is the longest UTF-8 form of a code point.
    utf8proc_uint8_t buf[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

template <typename F>
std::string mapEach(std::string_view s, F map) {
    std::string out;
    // A first guess only: mapping may change the byte length, as when two-byte "ı" becomes
    // one-byte "I".
    out.reserve(s.size());
    if (!eachCodepoint(s, [&](utf8proc_int32_t cp) { append(out, map(cp)); })) return std::string(s);
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
    const utf8proc_uint8_t* p = bytes(s);
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0 || cp < 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

std::size_t codepointCount(std::string_view s) {
    std::size_t count = 0;
    if (!eachCodepoint(s, [&](utf8proc_int32_t) { ++count; })) return s.size();
    return count;
}

std::size_t firstCodepointBytes(std::string_view s) {
    if (s.empty()) return 0;
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(bytes(s), static_cast<utf8proc_ssize_t>(s.size()), &cp);
    // Answering 1 lets a loop that advances by this length move past a bad byte.
    return n <= 0 ? 1 : static_cast<std::size_t>(n);
}

std::string normalizeNfd(std::string_view s) { return mapped(s, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE); }

std::string normalizeNfc(std::string_view s) { return mapped(s, UTF8PROC_STABLE | UTF8PROC_COMPOSE); }

std::string removeDiacritics(std::string_view s) {
    // NFD splits "ó" into "o" and U+0301; only the latter is category Mn, so "o" stays. Letters
    // without a decomposition, such as "ø", pass through unchanged.
    const std::string decomposed = normalizeNfd(s);
    std::string kept;
    kept.reserve(decomposed.size());
    if (!eachCodepoint(decomposed, [&](utf8proc_int32_t cp) {
            if (utf8proc_category(cp) != UTF8PROC_CATEGORY_MN) append(kept, cp);
        }))
        return std::string(s);
    return normalizeNfc(kept);
}

std::string toUpper(std::string_view s) { return mapEach(s, [](utf8proc_int32_t cp) { return utf8proc_toupper(cp); }); }

std::string toLower(std::string_view s) { return mapEach(s, [](utf8proc_int32_t cp) { return utf8proc_tolower(cp); }); }

}  // namespace engine::text
