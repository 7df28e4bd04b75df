#pragma once
// The engine's log: one global sink with levels. Tests capture it with LogCapture.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// Receives every line at or above the minimum level; the default sink writes to stderr.
using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {
/// Writes one line. Never throws.
void write(LogLevel level, std::string_view text);
void setMinLevel(LogLevel level);
LogLevel minLevel();
/// Replaces the default stderr sink (nullptr restores it). Returns the previous sink.
LogSink setSink(LogSink sink);

template <typename... Args> std::string concat(Args&&... args) {
    std::ostringstream out;
    (out << ... << std::forward<Args>(args));
    return out.str();
}
template <typename... Args> void debug(Args&&... a) { write(LogLevel::Debug, concat(std::forward<Args>(a)...)); }
template <typename... Args> void info(Args&&... a) { write(LogLevel::Info, concat(std::forward<Args>(a)...)); }
template <typename... Args> void warning(Args&&... a) { write(LogLevel::Warning, concat(std::forward<Args>(a)...)); }
template <typename... Args> void error(Args&&... a) { write(LogLevel::Error, concat(std::forward<Args>(a)...)); }

/// Every line written since start (kept for `log:contains` queries and `dump log`); bounded.
const std::vector<std::string>& history();
void clearHistory();
bool historyContains(std::string_view text);
/// How many error lines were written since start (never reset), and the latest of them.
long long errorCount();
const std::string& lastError();
}  // namespace log

/// Collects log lines while it lives (all levels), and keeps them off stderr.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    [[nodiscard]] bool contains(std::string_view text) const;
    [[nodiscard]] int count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
    LogLevel previousLevel_;
};

}  // namespace engine
