/*
 * Gives a test a real TCP endpoint whose answer is fixed in advance. The constructor binds,
 * listens and starts the thread, which runs serve() until the stop flag or the deadline. serve()
 * takes connections one at a time, stores what it read under the mutex, then replies and closes.
 * request() returns the latest stored request, or an empty string before the first.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests of code that reaches the network.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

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
        // The zeroed address asks for port 0, so the kernel picks a free one and parallel tests do
        // not collide; getsockname then reads back which.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "loopback server did not start";
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        // Join before closing, so the thread never polls a closed descriptor. An idle thread sees
        // the flag within one 20 ms poll.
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
                // Kept open until the loop ends: closing now would show the client an end of
                // stream instead of silence.
                held.push_back(c);
                continue;
            }
            std::string got;
            char buf[4096];
            // The blank line ending the headers may be split across reads, so the search covers
            // everything received so far.
            while (got.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<std::size_t>(n));
            }
            {
                // Stored before the reply is sent, so a client that has its answer finds the
                // request here.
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

}  // namespace testing_support
