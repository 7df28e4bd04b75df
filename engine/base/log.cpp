/*
 * Records each line in a bounded history, then passes it to the installed sink or to stderr.
 * Level, sink, history and error record are globals shared by all callers. LogCapture swaps level
 * and sink and puts them back when it ends, so nested captures must end in reverse order of
 * creation.
 */
#include "engine/base/log.hpp"

#include <cstdio>

namespace engine {
namespace {
LogLevel gMin = LogLevel::Info;
LogSink gSink;
std::vector<std::string> gHistory;
constexpr size_t kHistoryMax = 20000;
long long gErrors = 0;
std::string gLastError;

const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
    // At 20000 lines the oldest 10000 go at once, so the cost of shifting the vector is paid
    // rarely, not per line.
    if (gHistory.size() >= kHistoryMax) gHistory.erase(gHistory.begin(), gHistory.begin() + kHistoryMax / 2);
    gHistory.emplace_back(text);
    if (level == LogLevel::Error) {
        ++gErrors;
        gLastError.assign(text);
    }
    // Filtering comes after recording, so the history and error count also include lines the
    // minimum level hides.
    if (level < gMin) return;
    if (gSink) {
        gSink(level, text);
        return;
    }
    // A string_view need not end in a zero, hence the explicit length.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
}
void setMinLevel(LogLevel level) { gMin = level; }
LogLevel minLevel() { return gMin; }
LogSink setSink(LogSink sink) {
    LogSink old = std::move(gSink);
    gSink = std::move(sink);
    return old;
}
const std::vector<std::string>& history() { return gHistory; }
void clearHistory() { gHistory.clear(); }
long long errorCount() { return gErrors; }
const std::string& lastError() { return gLastError; }
bool historyContains(std::string_view text) {
    for (const auto& l : gHistory)
        if (l.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace log

LogCapture::LogCapture() : previousLevel_(log::minLevel()) {
    log::setMinLevel(LogLevel::Debug);
    // The sink holds `this`, so the destructor has to take it out before the object is gone.
    previous_ = log::setSink([this](LogLevel, std::string_view t) { lines_.emplace_back(t); });
}
LogCapture::~LogCapture() {
    log::setSink(std::move(previous_));
    log::setMinLevel(previousLevel_);
}
bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
