#include "engine/platform/http_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
// Tested only while the blank line after the headers has not been found, so the buffer can pass it
// by up to one read.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // poll() takes a negative time-out as "wait for ever", so a deadline already past must become
    // 0, which checks once and returns.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Owns one descriptor, so every early return in httpGet closes the connection. Copying is deleted
// because two owners would close the same descriptor twice; -1 is allowed and means there is
// nothing to close.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until fd is readable/writable; false on time-out.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    // A signal can interrupt poll(), so the wait restarts with the time then left rather than the
    // full time-out. An error or hang-up on the descriptor also counts as ready; the socket call
    // that follows reports it.
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, msLeft(deadline));
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Connects to the first address that answers; -1 with `error` set otherwise.
int connectTo(const HttpUrl& url, Clock::time_point deadline, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(url.port);
    if (const int rc = ::getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        error = std::string("cannot resolve ") + url.host + ": " + ::gai_strerror(rc);
        return -1;
    }
    // Set in advance for the paths below that fail without a more exact reason. It is still set on
    // success, so httpGet clears it.
    error = "cannot connect to " + url.host;
    int result = -1;
    for (addrinfo* a = found; a && result < 0; a = a->ai_next) {
        // Non-blocking, so connect() returns at once with EINPROGRESS and waitFor can bound the
        // wait. The socket stays that way for send and recv.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            result = fd;
            break;
        }
        if (errno == EINPROGRESS) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                error = "timed out";
                ::close(fd);
                // The deadline covers all the addresses together, so once it has passed there is
                // no time to try the next one.
                break;
            }
            // Writable only means the attempt has ended; SO_ERROR tells whether it ended in a
            // connection.
            int soError = 0;
            socklen_t len = sizeof soError;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) {
                result = fd;
                break;
            }
            error = "cannot connect to " + url.host + ": " + std::strerror(soError);
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return result;
}

// Decodes a chunked body; returns 1 when complete, 0 when more is needed, -1 when malformed.
int decodeChunked(const std::string& in, std::string& out, std::size_t maxBody) {
    // Decoding restarts from the first byte on each call, so output of an earlier, incomplete pass
    // must go. Besides the results above, -2 means the body exceeds maxBody. For
    // "4\r\nabcd\r\n0\r\n\r\n" the data starts at 3, the next size line at 9, and the 0 there
    // returns 1.
    out.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t eol = in.find("\r\n", pos);
        if (eol == std::string::npos) return 0;
        const std::string sizeField = in.substr(pos, eol - pos);
        std::size_t size = 0;
        std::size_t digits = 0;
        // Stops at the first character that is not a hex digit, which skips chunk extensions:
        // "1a;x=1" gives 1 * 16 + 10 = 26.
        for (char c : sizeField) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) break;
            if (size > maxBody) return -2;  // also keeps the sum from overflowing
            size = size * 16 + static_cast<std::size_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
            ++digits;
        }
        if (digits == 0) return -1;
        pos = eol + 2;
        if (size == 0) return in.find("\r\n", pos) != std::string::npos ? 1 : 0;  // trailers end the body
        if (out.size() + size > maxBody) return -2;
        // The 2 extra bytes are the CRLF after the data; without them the comparison below would
        // call a chunk still in transit malformed.
        if (in.size() < pos + size + 2) return 0;
        out.append(in, pos, size);
        pos += size;
        if (in.compare(pos, 2, "\r\n") != 0) return -1;
        pos += 2;
    }
}

}  // namespace

bool parseHttpUrl(const std::string& url, HttpUrl& out, std::string& error) {
    // Host and target are pasted into the request text, where a space or line break would change
    // its structure.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) {
            error = "the URL has spaces, control or non-ASCII characters";
            return false;
        }
    }
    const std::string scheme = "http://";
    if (lower(url.substr(0, scheme.size())) != scheme) {
        error = "only http:// URLs are supported";
        return false;
    }
    const std::string rest = url.substr(scheme.size());
    const std::size_t authEnd = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, authEnd);
    std::string target = authEnd == std::string::npos ? "/" : rest.substr(authEnd);
    if (const std::size_t hash = target.find('#'); hash != std::string::npos) target.erase(hash);
    if (target.empty() || target[0] != '/') target = std::string("/") + target;
    if (authority.find('@') != std::string::npos) {
        error = "credentials in URLs are not supported";
        return false;
    }
    std::string host = authority, port;
    // IPv6 literals contain colons, so the port is looked for only after the bracket: "[::1]:8080"
    // gives host "::1" and port "8080". Other hosts are split at their first colon.
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) {
            error = "malformed IPv6 address in URL";
            return false;
        }
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!port.empty() && port[0] != ':') {
            error = "malformed URL";
            return false;
        }
        if (!port.empty()) port.erase(0, 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.erase(colon);
    }
    if (host.empty()) {
        error = "the URL has no host";
        return false;
    }
    out.port = 80;
    if (!port.empty()) {
        // At most five digits get through, so std::stoi sees 99999 at the largest and cannot
        // throw.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(port) < 1 || std::stoi(port) > 65535) {
            error = "bad port in URL";
            return false;
        }
        out.port = std::stoi(port);
    }
    out.host = host;
    out.target = target;
    return true;
}

HttpResponse httpGet(const std::string& url, int timeoutMs, std::size_t maxBodyBytes) {
    HttpResponse r;
    HttpUrl u;
    if (!parseHttpUrl(url, u, r.error)) return r;
    // Taken before connectTo, so time spent on name lookup also counts, although the lookup itself
    // is not cut short. A negative time-out acts as 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));

    Socket sock(connectTo(u, deadline, r.error));
    if (sock.fd() < 0) return r;
    r.error.clear();

    // Only a bracketed host can still hold a colon after parsing, so a colon marks an IPv6 literal
    // whose brackets must be put back.
    const bool v6 = u.host.find(':') != std::string::npos;
    std::string hostHeader = v6 ? "[" + u.host + "]" : u.host;
    if (u.port != 80) hostHeader += ":" + std::to_string(u.port);
    const std::string request = "GET " + u.target + " HTTP/1.1\r\nHost: " + hostHeader +
                                "\r\nUser-Agent: Wobble\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        // send() may take only part of the request, hence the running offset. MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(sock.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(sock.fd(), POLLOUT, deadline)) {
                r.error = "timed out";
                return r;
            }
        } else {
            r.error = std::string("send failed: ") + std::strerror(errno);
            return r;
        }
    }

    std::string data;
    std::size_t headerEnd = std::string::npos;
    long long contentLength = -1;
    bool chunked = false;
    bool closed = false;
    char buf[16384];
    // Each pass first judges what has already arrived and only then reads more. A body that came
    // along with the headers therefore needs no further read, and after the peer closes the data
    // is judged once more before giving up.
    for (;;) {
        if (headerEnd != std::string::npos) {
            const std::string body = data.substr(headerEnd);
            if (chunked) {
                std::string decoded;
                const int state = decodeChunked(body, decoded, maxBodyBytes);
                if (state == -2) { r.error = "response body too large"; return r; }
                if (state < 0) { r.error = "malformed chunked body"; return r; }
                if (state == 1) { r.body = std::move(decoded); break; }
            } else if (contentLength >= 0) {
                if (static_cast<long long>(body.size()) >= contentLength) {
                    // Bytes beyond the announced length are dropped. The length itself was held
                    // against maxBodyBytes when the header was parsed.
                    r.body = body.substr(0, static_cast<std::size_t>(contentLength));
                    break;
                }
            } else if (body.size() > maxBodyBytes) {
                r.error = "response body too large";
                return r;
            } else if (closed) {
                r.body = body;
                break;
            }
            if (closed) {
                r.error = "connection closed before the whole body arrived";
                return r;
            }
        } else if (closed) {
            r.error = data.empty() ? "connection closed without a response" : "malformed response";
            return r;
        }

        if (!waitFor(sock.fd(), POLLIN, deadline)) {
            r.error = "timed out";
            return r;
        }
        const ssize_t n = ::recv(sock.fd(), buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            r.error = std::string("receive failed: ") + std::strerror(errno);
            return r;
        }
        // A close appends nothing and goes back to the top of the loop, where it may complete a
        // body that has neither a length nor chunks.
        if (n == 0) closed = true;
        data.append(buf, static_cast<std::size_t>(n));

        if (headerEnd == std::string::npos) {
            const std::size_t end = data.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (data.size() > kMaxHeaderBytes) {
                    r.error = "response headers too large";
                    return r;
                }
                continue;
            }
            headerEnd = end + 4;
            const std::string head = data.substr(0, end);
            // Status line: HTTP/1.x NNN reason
            if (head.compare(0, 7, "HTTP/1.") != 0 || head.size() < 12 || head[8] != ' ' ||
                !std::isdigit(static_cast<unsigned char>(head[9])) || !std::isdigit(static_cast<unsigned char>(head[10])) ||
                !std::isdigit(static_cast<unsigned char>(head[11]))) {
                r.error = "malformed response";
                return r;
            }
            r.status = std::stoi(head.substr(9, 3));
            // pos stands on the CRLF before the line being read, starting with the one that ends
            // the status line. The last header has no CRLF after it in head, so next is npos and
            // the loop ends.
            for (std::size_t pos = head.find("\r\n"); pos != std::string::npos;) {
                const std::size_t next = head.find("\r\n", pos + 2);
                const std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
                pos = next;
                const std::size_t colon = line.find(':');
                if (colon == std::string::npos) continue;
                const std::string name = lower(line.substr(0, colon));
                std::string value = line.substr(colon + 1);
                // A blank value works too: npos erases everything, and in the next line npos + 1
                // wraps to 0.
                value.erase(0, value.find_first_not_of(" \t"));
                value.erase(value.find_last_not_of(" \t") + 1);
                if (name == "transfer-encoding" && lower(value).find("chunked") != std::string::npos) chunked = true;
                if (name == "content-length") {
                    // 18 digits always fit in a long long, so std::stoll cannot throw.
                    if (value.empty() || value.size() > 18 ||
                        !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
                        r.error = "malformed content length";
                        return r;
                    }
                    contentLength = std::stoll(value);
                    if (static_cast<unsigned long long>(contentLength) > maxBodyBytes) {
                        r.error = "response body too large";
                        return r;
                    }
                }
            }
            if (chunked) contentLength = -1;
            if (r.status == 204 || r.status == 304 || (r.status >= 100 && r.status < 200)) contentLength = 0;
        }
    }
    // Status and body are kept for other codes too: a complete 404 has ok false, its body, and the
    // error "HTTP status 404".
    r.ok = r.status >= 200 && r.status < 300;
    if (!r.ok) r.error = "HTTP status " + std::to_string(r.status);
    return r;
}

}  // namespace engine
