#pragma once
// Unicode text helpers over UTF-8 strings (normalisation, marks, case), so code above the
// engine never needs the Unicode library itself. Text that is not valid UTF-8 comes back as
// it went in.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

/// Whether `s` is well-formed UTF-8.
bool isValidUtf8(std::string_view s);
/// Number of code points ("characters") in `s`; bytes when it is not valid UTF-8.
std::size_t codepointCount(std::string_view s);
/// Byte length of the first code point (0 for an empty text, 1 for a malformed start).
std::size_t firstCodepointBytes(std::string_view s);
/// Canonical decomposition (NFD).
std::string normalizeNfd(std::string_view s);
/// Canonical composition (NFC).
std::string normalizeNfc(std::string_view s);
/// Decomposes, drops every non-spacing mark (category Mn) and recomposes: "Canción" -> "Cancion".
std::string removeDiacritics(std::string_view s);
/// Upper case, code point by code point (Unicode's default mapping; no language rules).
std::string toUpper(std::string_view s);
/// Lower case, code point by code point.
std::string toLower(std::string_view s);

}  // namespace engine::text
