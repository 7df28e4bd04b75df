#pragma once
// Small stateless helpers shared by the minigames, the parental gate and the ads: colour
// parsing, angles, text clean-up, number sequences, logging, an installed-app check, an
// internet reachability probe and a segment intersection test.
#include <string>
#include <vector>

#include "engine/base/math.hpp"

namespace Helpers {

class Tools {
public:
    /// Settings that steer the reachability probe, with their defaults.
    static constexpr const char* KEY_CONNECTIVITY_URL = "connectivity_check_url";
    static constexpr const char* KEY_CONNECTIVITY_MARKER = "connectivity_check_marker";
    static constexpr const char* KEY_CONNECTIVITY_TIMEOUT_MS = "connectivity_check_timeout_ms";
    static constexpr const char* DEFAULT_CONNECTIVITY_URL = "http://detectportal.firefox.com/success.txt";
    static constexpr const char* DEFAULT_CONNECTIVITY_MARKER = "success";
    static constexpr int DEFAULT_CONNECTIVITY_TIMEOUT_MS = 3000;
    /// How much of the probe's answer is looked at.
    static constexpr int PROBE_BUFFER_CHARS = 80;

    /// Logs `error` as an error and asks the game loop to quit (exit code 1).
    static void PrintException(const std::string& error);
    /// "#RRGGBB", "0xRRGGBB" or "RRGGBBAA" to a colour; opaque white, with a warning, for text
    /// that has fewer than six digits or characters that are not hexadecimal.
    static engine::Color hexToColor(std::string hex);
    /// Degrees from +x to the direction vec1 -> vec2, in (-180, 180]; 0 for equal points.
    static float AngleBetweenVector2(engine::Vec2 vec1, engine::Vec2 vec2);
    /// The first character in upper case, the rest unchanged; a single character all upper.
    static std::string FirstLetterToUpper(const std::string& str);
    /// init, init±1, ... up to end (excluded).
    static std::vector<int> GenerateConsecutiveNumbers(int init, int end);
    /// Shuffles in place with the game's random source; every order equally likely.
    static void ShuffleNumbers(std::vector<int>& numbers);
    /// "Canción" -> "Cancion": decomposes, drops the combining marks, recomposes.
    static std::string RemoveDiacritics(const std::string& text);
    /// One log line per element, in order.
    static void PrintIntArray(const std::vector<int>& n);
    /// Whether an app with this package name is installed (false where the device cannot say).
    static bool checkPackageAppIsPresent(const std::string& package);
    /// Blocking GET of the connectivity-check address: true only for a 2xx answer whose first
    /// 80 characters contain the marker. Every failure gives false.
    static bool internetNetworkAvailable();
    /// Whether segments p1-p2 and p3-p4 meet (end points count); writes the point when they do.
    static bool lineIntersection(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p4,
                                 engine::Vec2& intersection);
};

}  // namespace Helpers
