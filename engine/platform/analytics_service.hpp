#pragma once
// Play analytics: custom events (name, parameters, time) that the game records. The default
// service keeps them in an on-device SQLite table next to the settings file and sends nothing
// anywhere; a phone build can put a vendor SDK behind the same interface later. The parents'
// corner reads the table back.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct AnalyticsEvent {
    std::int64_t id = 0;
    /// Wall-clock seconds since the Unix epoch when it was recorded.
    std::int64_t time = 0;
    std::string name;
    /// A JSON object of parameter name to number or string.
    nlohmann::json params = nlohmann::json::object();
};

class AnalyticsService {
public:
    using Clock = std::function<std::int64_t()>;

    AnalyticsService();
    virtual ~AnalyticsService() = default;

    /// Records an event stamped with now(). Parameters that are not an object are kept under "value".
    void logEvent(std::string_view name, nlohmann::json params = nlohmann::json::object());
    /// Events recorded at or after `since` (wall-clock seconds), oldest first; only those called
    /// `name` unless it is empty.
    [[nodiscard]] virtual std::vector<AnalyticsEvent> events(std::int64_t since = std::numeric_limits<std::int64_t>::min(),
                                                             std::string_view name = {}) const = 0;
    /// How many events are kept.
    [[nodiscard]] virtual std::int64_t size() const = 0;

    /// Wall-clock seconds: the system clock plus the offset (QA scripts move it by whole days).
    [[nodiscard]] std::int64_t now() const { return clock_() + offset_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void moveClock(std::int64_t seconds) { offset_ += seconds; }

    /// Told of every recorded event (QA counts them as "analytics:NAME").
    std::function<void(const AnalyticsEvent&)> onEvent;

protected:
    /// Stores the event; false when it could not (logged by the implementation).
    virtual bool store(AnalyticsEvent& event) = 0;

private:
    Clock clock_;
    std::int64_t offset_ = 0;
};

/// The on-device event table. Every event is committed before logEvent returns; when more than
/// `cap` are kept the oldest are dropped in the same transaction.
class LocalAnalyticsService final : public AnalyticsService {
public:
    static constexpr std::int64_t kDefaultCap = 5000;

    /// Opens or creates the file. A damaged or foreign file is moved aside (".damaged-<time>")
    /// with a warning and a new one is made; if even that fails the events live in memory.
    static std::unique_ptr<LocalAnalyticsService> open(const std::string& path, std::int64_t cap = kDefaultCap);
    static std::unique_ptr<LocalAnalyticsService> openInMemory(std::int64_t cap = kDefaultCap);
    /// "events.db" in the folder of the settings file.
    static std::string pathBeside(const std::string& settingsPath);
    ~LocalAnalyticsService() override;
    LocalAnalyticsService(const LocalAnalyticsService&) = delete;
    LocalAnalyticsService& operator=(const LocalAnalyticsService&) = delete;

    [[nodiscard]] std::vector<AnalyticsEvent> events(std::int64_t since = std::numeric_limits<std::int64_t>::min(),
                                                     std::string_view name = {}) const override;
    [[nodiscard]] std::int64_t size() const override;
    [[nodiscard]] std::int64_t cap() const { return cap_; }
    [[nodiscard]] const std::string& path() const { return path_; }

protected:
    bool store(AnalyticsEvent& event) override;

private:
    LocalAnalyticsService(sqlite3* db, std::string path, std::int64_t cap);
    bool exec(const char* sql);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* trim_ = nullptr;
    std::string path_;
    std::int64_t cap_;
};

}  // namespace engine
