// The shared helper functions, a table of cases per function; the reachability probe against a
// loopback HTTP server.
#include "game/interaction/tools.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "engine/base/log.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/platform/http_client.hpp"
#include "engine/settings/settings_store.hpp"
#include "support/engine_fixture.hpp"
#include "support/loopback_server.hpp"

using Helpers::Tools;
using engine::Color;
using engine::Vec2;

namespace {

// Tests that touch the world, its services, the quit flag or the random shuffle derive from this
// fixture. Tests of plain value-in, value-out functions use TEST and need no engine.
class ToolsTest : public testing_support::EngineFixture {};

// Real HTTP through the engine's client; packages from a list.
class TestDevice : public engine::DeviceServices {
public:
    std::vector<std::string> packages;

protected:
    void doVibrate(int) override {}
    std::string doSystemLanguage() override { return "en"; }
    bool doOpenUrl(const std::string&) override { return false; }
    // The caller's time-out goes through to the real client, so the silent-server case waits for a
    // real time-out instead of a simulated one.
    engine::HttpResponse doHttpGet(const std::string& url, int timeoutMs) override {
        return engine::httpGet(url, timeoutMs);
    }
    // The whole name must match. With "com.example.game" in the list, a query for "com.example"
    // finds nothing.
    bool doIsPackageInstalled(const std::string& name) override {
        return std::find(packages.begin(), packages.end(), name) != packages.end();
    }
};

using testing_support::LoopbackServer;

// Content-Length is computed from the body, so the client knows where it ends, and an empty body
// is announced as 0 bytes. The status can be any number, which lets a case sit exactly on a limit
// such as 298 or 299.
std::string httpReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A port on which nothing listens.
int closedPort() {
    // The address keeps port 0 from its zero initialisation, so bind makes the kernel choose a
    // free port and getsockname reads the choice back. listen is never called and the socket is
    // closed before returning, so a later connection is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    // The socket address holds the port in network byte order, while the caller puts it into a URL
    // as a decimal number.
    return ntohs(addr.sin_port);
}

// One step of an 8-bit channel is 1/255, about 0.0039, so a tolerance of 1e-5 absorbs float
// rounding but still catches a channel that is off by one.
void expectColor(Color c, Color e, const std::string& what) {
    EXPECT_NEAR(c.r, e.r, 1e-5f) << what;
    EXPECT_NEAR(c.g, e.g, 1e-5f) << what;
    EXPECT_NEAR(c.b, e.b, 1e-5f) << what;
    EXPECT_NEAR(c.a, e.a, 1e-5f) << what;
}

}  // namespace

// A rejected string yields white plus a warning. "FFFFFF" yields white as well, so the colour
// alone cannot tell success from failure and each case checks the log too.
TEST(Tools, HexToColor) {
    // Hex 80 is 128, and 128 / 255 is about 0.50196. Writing 0.5 here would miss the tolerance.
    const float half = 128 / 255.f;
    struct Case {
        const char* hex;
        Color expected;
        bool warns;
    };
    const Case cases[] = {
        {"#FF8000", {1, half, 0, 1}, false},
        {"#00000080", {0, 0, 0, half}, false},
        {"FFFFFF", Color::white(), false},
        {"0xff8000", {1, half, 0, 1}, false},
        {"0x#00FF00", {0, 1, 0, 1}, false},      // both prefixes go
        {"#FF00001", {1, 0, 0, 1}, false},       // 7 digits: six read, alpha 255
        {"#FF0000FFAA", {1, 0, 0, 1}, false},    // only exactly 8 carries alpha
        {"#FFF", Color::white(), true},          // too short
        {"#GG0000", Color::white(), true},       // not hexadecimal
        {"#FF0000ZZ", Color::white(), true},
        {"", Color::white(), true},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps a warning logged for one string from counting for the
        // next.
        engine::LogCapture log;
        expectColor(Tools::hexToColor(c.hex), c.expected, c.hex);
        EXPECT_EQ(log.contains("is not a colour"), c.warns) << c.hex;
    }
}

// The result is the direction from a to b against the positive x axis, not the angle between two
// vectors from the origin. From (5, 5) to (4, 6) the difference is (-1, 1), which gives 135.
// Straight left gives 180, not -180, and equal points give 0.
TEST(Tools, AngleBetweenVector2) {
    struct Case {
        Vec2 a, b;
        float degrees;
    };
    const Case cases[] = {
        {{1, 1}, {1, 1}, 0},       {{0, 0}, {2, 0}, 0},   {{0, 0}, {0, 3}, 90},
        {{0, 0}, {0, -3}, -90},    {{0, 0}, {-1, 0}, 180}, {{1, 1}, {2, 2}, 45},
        {{0, 0}, {-1, -1}, -135},  {{5, 5}, {4, 6}, 135},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Tools::AngleBetweenVector2(c.a, c.b), c.degrees, 1e-3f) << c.b.x << "," << c.b.y;
}

// In UTF-8 "ñ" takes two bytes, so the function has to change a whole character, not the first
// byte. The rest of the string stays as it is, and a leading digit is left alone.
TEST(Tools, FirstLetterToUpper) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "A"}, {"ñ", "Ñ"}, {"hola mundo", "Hola mundo"}, {"ñandú", "Ñandú"},
        {"éxito", "Éxito"}, {"ABC", "ABC"}, {"1abc", "1abc"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Tools::FirstLetterToUpper(in), out) << in;
}

// The start is included and the end is not, in both directions: 5 to 0 counts down and stops at 1.
// Equal bounds give an empty list.
TEST(Tools, GenerateConsecutiveNumbers) {
    struct Case {
        int init, end;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 5, {0, 1, 2, 3, 4}}, {5, 0, {5, 4, 3, 2, 1}}, {3, 3, {}}, {2, -2, {2, 1, 0, -1}}, {-1, 1, {-1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tools::GenerateConsecutiveNumbers(c.init, c.end), c.expected) << c.init;
}

TEST_F(ToolsTest, ShuffleNumbersKeepsTheNumbersAndReachesEveryOrderEvenly) {
    std::vector<int> empty, one{7};
    Tools::ShuffleNumbers(empty);
    Tools::ShuffleNumbers(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    // The whole vector is the key, so each distinct order gets its own counter.
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{1, 2, 3};
        Tools::ShuffleNumbers(v);
        ++seen[v];
    }
    // An order that never came up has no entry, so the loop below could not notice it. Three
    // numbers have 3! = 6 orders.
    ASSERT_EQ(seen.size(), 6u);
    // 6000 shuffles over 6 orders average 1000 each, with a standard deviation of about 29. The
    // margin of 150 is about five deviations, so a fair shuffle very rarely fails.
    for (const auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 150) << order[0] << order[1] << order[2];
}

// An accent can be part of a single code point or a combining mark after the base letter, and both
// forms must end as the plain letter.
TEST(Tools, RemoveDiacritics) {
    const std::pair<std::string, std::string> cases[] = {
        {"Canción", "Cancion"},
        {"Pingüino Ñandú", "Pinguino Nandu"},
        {"e\xCC\x81", "e"},  // e + combining acute
        {"plain text", "plain text"},
        {"", ""},
        {"bad \xFF byte", "bad \xFF byte"},  // not UTF-8: left alone
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Tools::RemoveDiacritics(in), out) << in;
}

TEST(Tools, PrintIntArrayLogsOneLinePerElement) {
    engine::LogCapture log;
    Tools::PrintIntArray({3, -1, 42});
    // ASSERT stops the test here if lines are missing, because the checks below index them.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("3"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("-1"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("42"), std::string::npos);
}

TEST_F(ToolsTest, PrintExceptionLogsAndAsksTheLoopToQuit) {
    engine::LogCapture log;
    Tools::PrintException("boom");
    EXPECT_TRUE(log.contains("boom"));
    // The call returns normally and leaves a quit request with exit code 1 on the engine, which is
    // why this test needs the fixture.
    EXPECT_TRUE(engine_.quitRequested());
    EXPECT_EQ(engine_.exitCode(), 1);
}

TEST_F(ToolsTest, PackageQueryGoesToTheDevice) {
    EXPECT_FALSE(Tools::checkPackageAppIsPresent("com.example.game"));  // no device service
    auto device = std::make_shared<TestDevice>();
    device->packages = {"com.example.game"};
    world().setService<engine::DeviceServices>(device);
    EXPECT_TRUE(Tools::checkPackageAppIsPresent("com.example.game"));
    EXPECT_FALSE(Tools::checkPackageAppIsPresent("com.example"));
    // Three queries were made but the device counts two, since the first ran before any device was
    // installed.
    EXPECT_EQ(device->counts().isPackageInstalled, 2);
}

TEST_F(ToolsTest, InternetProbe) {
    world().setService<engine::DeviceServices>(std::make_shared<TestDevice>());
    auto& settings = world().settings();
    settings.setString(Tools::KEY_CONNECTIVITY_MARKER, "success");
    // A short limit keeps the silent-server case from holding up the run.
    settings.setInt(Tools::KEY_CONNECTIVITY_TIMEOUT_MS, 300);
    struct Case {
        const char* name;
        // Without a value, the server sends no reply.
        std::optional<std::string> reply;
        bool expected;
    };
    // The 80-character limit is tested from both sides. 72 dots plus the 7 letters of "success"
    // make 79, which fits. 75 dots plus 7 make 82, so the cut leaves only "succe". The 299 and 404
    // replies carry the marker and still fail, so status and body must both be right.
    const Case cases[] = {
        {"marker", httpReply(200, "success\n"), true},
        {"marker inside the first 80 characters", httpReply(200, std::string(72, '.') + "success"), true},
        {"marker past the first 80 characters", httpReply(200, std::string(75, '.') + "success"), false},
        {"no marker", httpReply(200, "<html>captive portal</html>"), false},
        {"empty body", httpReply(200, ""), false},
        {"status 298", httpReply(298, "success"), true},
        {"status 299", httpReply(299, "success"), false},
        {"not found", httpReply(404, "success"), false},
        {"silent server: time-out", std::nullopt, false},
    };
    for (const auto& c : cases) {
        LoopbackServer server(c.reply);
        // The address comes from the running server, so the setting is rewritten for each case.
        settings.setString(Tools::KEY_CONNECTIVITY_URL, server.url("/check"));
        EXPECT_EQ(Tools::internetNetworkAvailable(), c.expected) << c.name;
    }
    settings.setString(Tools::KEY_CONNECTIVITY_URL, "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    EXPECT_FALSE(Tools::internetNetworkAvailable()) << "nobody listening";
    settings.setString(Tools::KEY_CONNECTIVITY_URL, "not a url");
    EXPECT_FALSE(Tools::internetNetworkAvailable()) << "malformed address";
}

TEST(Tools, LineIntersection) {
    struct Case {
        const char* name;
        // p1 to p2 is one segment and p3 to p4 the other.
        Vec2 p1, p2, p3, p4;
        bool hit;
        Vec2 point;
    };
    // Touching at an end counts as a hit, but collinear segments do not, even when they overlap,
    // as they share no single point. In "would cross if longer" the lines y = x and x + y = 3 meet
    // at (1.5, 1.5), beyond the end of both segments.
    const Case cases[] = {
        {"crossing", {-1, 0}, {1, 0}, {0, -1}, {0, 1}, true, {0, 0}},
        {"crossing off centre", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},
        {"shared end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},
        {"T touch", {0, 0}, {2, 0}, {1, 0}, {1, 3}, true, {1, 0}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
        {"apart", {0, 0}, {1, 1}, {3, 0}, {4, 1}, false, {}},
        {"would cross if longer", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false, {}},
    };
    for (const auto& c : cases) {
        // No case expects (-9, -9) as a hit, so a write to the output on a miss would show.
        Vec2 out{-9, -9};
        EXPECT_EQ(Tools::lineIntersection(c.p1, c.p2, c.p3, c.p4, out), c.hit) << c.name;
        const Vec2 expected = c.hit ? c.point : Vec2{-9, -9};  // untouched on a miss
        EXPECT_NEAR(out.x, expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(out.y, expected.y, 1e-5f) << c.name;
    }
}
