#include "engine/platform/http_client.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {
namespace {

// A one-thread HTTP server on 127.0.0.1: answers each request with `reply`, or, with no
// reply, accepts and then says nothing. Stops when destroyed (and after 10 s at the latest).
class LoopbackServer {
public:
    explicit LoopbackServer(std::optional<std::string> reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "loopback server did not start";
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string request() {
        std::lock_guard lock(mutex_);
        return request_;
    }

private:
    void serve() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<int> held;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            if (!reply_) {
                held.push_back(c);
                continue;
            }
            std::string got;
            char buf[4096];
            while (got.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                request_ = got;
            }
            ::send(c, reply_->data(), reply_->size(), MSG_NOSIGNAL);
            ::close(c);
        }
        for (int c : held) ::close(c);
    }

    std::optional<std::string> reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

struct ReplyCase {
    const char* name;
    std::string reply;
    bool ok;
    int status;
    std::string body;
    std::string error;  // a part of the error text, when it fails
};

TEST(HttpClient, ReadsWhatTheServerAnswers) {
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
        EXPECT_EQ(server.request().rfind("GET /probe?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n", 0), 0u)
            << server.request();
    }
}

TEST(HttpClient, GivesUpAfterTheTimeOutWhenTheServerNeverAnswers) {
    LoopbackServer silent(std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse r = httpGet(silent.url("/"), 150);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "timed out");
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(HttpClient, RefusesWhatItCannotOrMustNotSend) {
    EXPECT_NE(httpGet("https://example.org/", 100).error.find("only http://"), std::string::npos);
    EXPECT_NE(httpGet("ftp://example.org/", 100).error.find("only http://"), std::string::npos);
    EXPECT_NE(httpGet("http://127.0.0.1/a\r\nX-Injected: 1", 100).error.find("control"), std::string::npos);
    EXPECT_NE(httpGet("http://user:pw@127.0.0.1/", 100).error.find("credentials"), std::string::npos);
    EXPECT_NE(httpGet("http://:80/", 100).error.find("no host"), std::string::npos);

    int port = 0;
    {
        LoopbackServer gone(std::string("HTTP/1.1 200 OK\r\n\r\n"));
        port = gone.port();
    }
    const HttpResponse refused = httpGet("http://127.0.0.1:" + std::to_string(port) + "/", 500);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("cannot connect"), std::string::npos) << refused.error;
}

TEST(HttpClient, ParsesHostPortAndTarget) {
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
        if (!c.ok) continue;
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.target, c.target);
    }
}

}  // namespace
}  // namespace engine
