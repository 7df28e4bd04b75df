/*
 * Implements helpers for colours, angles, text, number lists, device queries and segment
 * intersection, none of which keeps state between calls. hexToColor strips its input with
 * removeAll and reads it through hexByte and hexDigit, where -1 carries a bad digit up to the
 * fallback to white. The two device queries go through device(), which gives null when there is no
 * current world, and they answer false in that case. ShuffleNumbers takes its random source
 * straight from engine::world().
 */
#include "game/interaction/tools.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/base/log.hpp"
#include "engine/base/text_utils.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/settings/settings_store.hpp"

namespace Helpers {
namespace {

// One pass, left to right, as a plain text replace does ("00xx" leaves "0x").
std::string removeAll(const std::string& s, const std::string& what) {
    // The text to remove must not be empty: an empty match would leave i where it is and the loop
    // would not end. Near the end of s, compare sees a shorter piece, which cannot match.
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, what.size(), what) == 0) {
            i += what.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte at characters i, i+1; -1 when they are not both hexadecimal digits.
int hexByte(const std::string& s, std::size_t i) {
    // There is no length test here, so the caller makes sure that i + 1 lies inside the text. For
    // "1F" the digits are 1 and 15, giving 1 * 16 + 15 = 31.
    const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

engine::DeviceServices* device() {
    engine::World* w = engine::World::current();
    return w ? w->service<engine::DeviceServices>() : nullptr;
}

}  // namespace

void Tools::PrintException(const std::string& error) {
    engine::log::error(error);
    if (engine::Engine* e = engine::Engine::current()) e->requestQuit(1);
}

engine::Color Tools::hexToColor(std::string hex) {
    // Both markers are removed wherever they occur, not just at the front. Only a lower-case x is
    // matched, so "0XFF8000" keeps its X, fails as hexadecimal and ends up white.
    hex = removeAll(removeAll(hex, "0x"), "#");
    const int r = hex.size() >= 6 ? hexByte(hex, 0) : -1;
    const int g = hex.size() >= 6 ? hexByte(hex, 2) : -1;
    const int b = hex.size() >= 6 ? hexByte(hex, 4) : -1;
    // Alpha is read only at exactly eight characters; with any other length from six up the colour
    // is opaque and the characters after the sixth are ignored. "FF800080" gives about (1, 0.5, 0,
    // 0.5).
    const int a = hex.size() == 8 ? hexByte(hex, 6) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) {
        engine::log::warning("hexToColor: \"", hex, "\" is not a colour; using white");
        return engine::Color::white();
    }
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

float Tools::AngleBetweenVector2(engine::Vec2 vec1, engine::Vec2 vec2) {
    const engine::Vec2 d = vec2 - vec1;
    const engine::Vec2 axis(1.f, 0.f);
    const float root = std::sqrt(glm::dot(d, d) * glm::dot(axis, axis));
    // A near-zero length gives 0 instead of a division by zero, and the clamp stops rounding from
    // pushing the cosine outside -1..1, where acos gives NaN. acos yields only 0 to 180, so the
    // sign comes from y: (0, 0) to (0, -2) gives 90 and then -90.
    const float angle = root < 1e-15f ? 0.f : std::acos(std::clamp(glm::dot(d, axis) / root, -1.f, 1.f)) * 57.29578f;
    return vec2.y < vec1.y ? -angle : angle;
}

std::string Tools::FirstLetterToUpper(const std::string& str) {
    if (str.empty()) return str;
    if (engine::text::codepointCount(str) < 2) return engine::text::toUpper(str);
    // The first character can take several bytes, so the split is at its byte length and does not
    // cut it in half.
    const std::size_t first = engine::text::firstCodepointBytes(str);
    return engine::text::toUpper(std::string_view(str).substr(0, first)) + str.substr(first);
}

std::vector<int> Tools::GenerateConsecutiveNumbers(int init, int end) {
    // 64-bit: the distance between two ints does not fit in one.
    const std::int64_t count = std::llabs(static_cast<std::int64_t>(end) - init);
    // The step follows the direction: (2, 5) gives 2, 3, 4 and (5, 2) gives 5, 4, 3. Equal bounds
    // give an empty list.
    const int step = end < init ? -1 : 1;
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) out.push_back(static_cast<int>(init + i * step));
    return out;
}

void Tools::ShuffleNumbers(std::vector<int>& numbers) {
    engine::Random& random = engine::world().random();
    const int n = static_cast<int>(numbers.size());
    // Each position swaps with itself or a later one, so places already filled stay fixed. Drawing
    // from the whole list at each step would make some orders likelier than others. The upper
    // bound n must be exclusive, or the index could run past the end.
    for (int i = 0; i < n; ++i) std::swap(numbers[i], numbers[random.range(i, n)]);
}

std::string Tools::RemoveDiacritics(const std::string& text) { return engine::text::removeDiacritics(text); }

void Tools::PrintIntArray(const std::vector<int>& n) {
    for (int v : n) engine::log::info(v);
}

bool Tools::checkPackageAppIsPresent(const std::string& package) {
    engine::DeviceServices* d = device();
    return d && d->isPackageInstalled(package);
}

bool Tools::internetNetworkAvailable() {
    try {
        engine::DeviceServices* d = device();
        if (!d) return false;
        const engine::SettingsStore& settings = engine::world().settings();
        const std::string url = settings.getString(KEY_CONNECTIVITY_URL, DEFAULT_CONNECTIVITY_URL);
        const std::string marker = settings.getString(KEY_CONNECTIVITY_MARKER, DEFAULT_CONNECTIVITY_MARKER);
        int timeoutMs = settings.getInt(KEY_CONNECTIVITY_TIMEOUT_MS, DEFAULT_CONNECTIVITY_TIMEOUT_MS);
        // A stored timeout of zero or less is replaced by the default.
        if (timeoutMs <= 0) timeoutMs = DEFAULT_CONNECTIVITY_TIMEOUT_MS;

        const engine::HttpResponse response = d->httpGet(url, timeoutMs);
        if (!response.ok || response.status < 200 || response.status > 298) return false;
        // One read into a fixed buffer: what the answer does not fill stays zero characters.
        std::string buffer(PROBE_BUFFER_CHARS, '\0');
        std::copy_n(response.body.begin(), std::min(response.body.size(), buffer.size()), buffer.begin());
        // The marker is required because a network login page can answer with success too; its
        // text would not contain the marker.
        return !buffer.empty() && buffer.find(marker) != std::string::npos;
    } catch (...) {
        // An exception from reading the settings or from the request also counts as no network, so
        // callers need no try block.
        return false;
    }
}

bool Tools::lineIntersection(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p4,
                             engine::Vec2& intersection) {
    // B runs from p4 to p3, so a positive Bx means that p3 is the right-hand end. The x and y
    // ranges are compared first, which rejects segments lying apart before any products are
    // computed.
    const float Ax = p2.x - p1.x, Bx = p3.x - p4.x;
    const float x1lo = std::min(p1.x, p2.x), x1hi = std::max(p1.x, p2.x);
    if (Bx > 0) {
        if (x1hi < p4.x || p3.x < x1lo) return false;
    } else {
        if (x1hi < p3.x || p4.x < x1lo) return false;
    }
    const float Ay = p2.y - p1.y, By = p3.y - p4.y;
    const float y1lo = std::min(p1.y, p2.y), y1hi = std::max(p1.y, p2.y);
    if (By > 0) {
        if (y1hi < p4.y || p3.y < y1lo) return false;
    } else {
        if (y1hi < p3.y || p4.y < y1lo) return false;
    }
    const float Cx = p1.x - p3.x, Cy = p1.y - p3.y;
    // d / f is the position along p1-p2 and e / f the position along p3-p4, both 0 to 1 within the
    // segments. For (0,0)-(4,4) and (0,4)-(4,0), f is -32 and d and e are -16, so both positions
    // are 0.5 and the point is (2, 2).
    const float f = Ay * Bx - Ax * By;
    const float d = By * Cx - Bx * Cy;
    const float e = Ax * Cy - Ay * Cx;
    // Parallel segments give f = 0; leaving here also avoids the division by zero below.
    if (f == 0) return false;
    // Comparing d and e with f tests the range 0 to 1 without dividing; a negative f reverses the
    // comparisons. On every false return, intersection is left unwritten.
    if (f > 0) {
        if (d < 0 || d > f || e < 0 || e > f) return false;
    } else {
        if (d > 0 || d < f || e > 0 || e < f) return false;
    }
    intersection = p1 + engine::Vec2(Ax, Ay) * (d / f);
    return true;
}

}  // namespace Helpers
