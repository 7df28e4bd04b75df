#pragma once
// A small blocking HTTP/1.1 GET over POSIX sockets: plain http:// only, with an overall
// time-out and a bound on the body. Enough for a connectivity probe; not a browser.
#include <cstddef>
#include <string>

namespace engine {

struct HttpResponse {
    bool ok = false;     ///< a complete response with a 2xx status
    int status = 0;      ///< the HTTP status, 0 when none arrived
    std::string body;
    std::string error;   ///< why it failed (empty for a 2xx), e.g. "timed out"
};

struct HttpUrl {
    std::string host;  ///< without brackets for IPv6 literals
    int port = 80;
    std::string target = "/";  ///< path and query
};

/// Splits an http:// URL; false (with the reason) for other schemes or unsafe characters.
bool parseHttpUrl(const std::string& url, HttpUrl& out, std::string& error);

/// GETs `url` within `timeoutMs` (connect, send and receive together; name lookup is the
/// system's and not bounded by it). Redirects are returned, not followed.
HttpResponse httpGet(const std::string& url, int timeoutMs, std::size_t maxBodyBytes = 1u << 20);

}  // namespace engine
