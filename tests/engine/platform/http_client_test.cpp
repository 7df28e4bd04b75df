/*
 * Runs the HTTP client against a small server on the loopback address, which sends a canned reply
 * and keeps the request it received. The cases cover how a reply becomes ok, status, body and
 * error, how a silent or closed server is reported, and which URLs are refused. The URL parser is
 * also tested directly, with no connection.
 */
#include "engine/platform/http_client.hpp"

#include "support/loopback_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {
namespace {

using testing_support::LoopbackServer;

// One canned reply and the response expected from it. An empty error means the text is not
// checked.
struct ReplyCase {
    const char* name;
    std::string reply;
    bool ok;
    int status;
    std::string body;
    std::string error;  // a part of the error text, when it fails
};

TEST(HttpClient, ReadsWhatTheServerAnswers) {
    // A 404 is not ok, yet its status and body are kept. The chunks of 5 and 6 bytes join into the
    // 11 of hello world. The too large reply also ends early, but its declared length decides the
    // error.
    const ReplyCase cases[] = {
        {"content-length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 200, "hello", ""},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\n\r\nnot here", false, 404, "not here", "404"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true,
         200, "hello world", ""},
        {"until close", "HTTP/1.0 200 OK\r\n\r\nbye", true, 200, "bye", ""},
        {"too large", "HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\n\r\nxx", false, 200, "", "too large"},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nxx", false, 200, "", "closed before"},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, 0, "", "malformed"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.reply);
        const HttpResponse r = httpGet(server.url("/probe?q=1"), 2000);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        if (!c.error.empty()) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
        // rfind with position 0 matches only at the start, so this checks the first two request
        // lines exactly, including the port in Host.
        EXPECT_EQ(server.request().rfind("GET /probe?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n", 0), 0u)
            << server.request();
    }
}

TEST(HttpClient, GivesUpAfterTheTimeOutWhenTheServerNeverAnswers) {
    // Without a reply the server stays silent, so only the client's own time limit can end the
    // call.
    LoopbackServer silent(std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse r = httpGet(silent.url("/"), 150);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "timed out");
    // Loose bounds around the 150 ms limit: the lower one catches a call that gives up at once,
    // the upper one a call that hangs, with room for a slow machine.
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(HttpClient, RefusesWhatItCannotOrMustNotSend) {
    EXPECT_NE(httpGet("https://example.org/", 100).error.find("only http://"), std::string::npos);
    EXPECT_NE(httpGet("ftp://example.org/", 100).error.find("only http://"), std::string::npos);
    // Sent as it is, the line break would end the request line and add a header of its own.
    EXPECT_NE(httpGet("http://127.0.0.1/a\r\nX-Injected: 1", 100).error.find("control"), std::string::npos);
    EXPECT_NE(httpGet("http://user:pw@127.0.0.1/", 100).error.find("credentials"), std::string::npos);
    EXPECT_NE(httpGet("http://:80/", 100).error.find("no host"), std::string::npos);

    int port = 0;
    {
        // Lives just long enough to learn a port number; after the block nothing listens there, so
        // connecting must fail.
        LoopbackServer gone(std::string("HTTP/1.1 200 OK\r\n\r\n"));
        port = gone.port();
    }
    const HttpResponse refused = httpGet("http://127.0.0.1:" + std::to_string(port) + "/", 500);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("cannot connect"), std::string::npos) << refused.error;
}

TEST(HttpClient, ParsesHostPortAndTarget) {
    // The good rows show port 80 and target / as defaults, the fragment dropped, the host's case
    // kept, and the brackets taken off an IPv6 address. Ports must be all digits and lie from 1 to
    // 65535.
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* target;
    } cases[] = {
        {"http://example.org", true, "example.org", 80, "/"},
        {"HTTP://Example.org:8080/a/b?c=d#frag", true, "Example.org", 8080, "/a/b?c=d"},
        {"http://[::1]:81/x", true, "::1", 81, "/x"},
        {"http://host?q", true, "host", 80, "/?q"},
        {"http://host:0/", false, "", 0, ""},
        {"http://host:99999/", false, "", 0, ""},
        {"http://host:8a/", false, "", 0, ""},
        {"http://[::1/", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrl u;
        std::string error;
        ASSERT_EQ(parseHttpUrl(c.url, u, error), c.ok) << error;
        // For a refused URL the host, port and target in the row are only fillers.
        if (!c.ok) continue;
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.target, c.target);
    }
}

}  // namespace
}  // namespace engine
