#pragma once
// The shell's own words, one place each, until labels read them from the text table.
#include <string_view>

namespace shell_texts {
/// The start-up's loading line; the dots are added by the dot cycle.
inline constexpr std::string_view kLoading = "Loading";
/// The badge on a minigame icon whose game is not in this build yet.
inline constexpr std::string_view kSoon = "soon";
}  // namespace shell_texts
