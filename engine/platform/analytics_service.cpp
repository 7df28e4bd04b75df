/*
 * Records named events with JSON parameters as rows of an SQLite table and reads them back
 * filtered by time and name. logEvent stamps an event, passes it to the virtual store and calls
 * onEvent only once that has succeeded. Opening falls back in stages: the given file, a new file
 * once a damaged one is moved aside, a memory database, and at last a service with a null handle,
 * which drops events and reads as empty. Writing reuses two statements prepared in the
 * constructor, while each read prepares its own.
 */
#include "engine/platform/analytics_service.hpp"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "engine/base/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL, "
    "name TEXT NOT NULL, params TEXT NOT NULL)";
constexpr const char* kInsert = "INSERT INTO events (time, name, params) VALUES (?1, ?2, ?3)";
// Ids only grow and only the oldest rows are ever deleted, so the newest `cap` rows are those
// within `cap` of the largest id.
constexpr const char* kTrim = "DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?1";
constexpr const char* kSelect =
    "SELECT id, time, name, params FROM events WHERE time >= ?1 AND (?2 = '' OR name = ?2) ORDER BY id";
constexpr const char* kCount = "SELECT COUNT(*) FROM events";
constexpr int kBusyTimeoutMs = 2000;

std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff gives 11, SQLITE_CORRUPT.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Opens the file and makes sure the table is ours; the SQLite code of the failure otherwise.
int tryOpen(const std::string& path, sqlite3** out, std::string* why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Opening does not read the file yet, so content that is no database first shows up as an
        // error here.
        rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    }
    // In WAL mode this skips the sync on each commit: a power cut may lose the latest events but
    // does not corrupt the file.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // A table of that name with other columns is somebody else's.
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        // Reported as SQLITE_NOTADB so that isDamage accepts it and open moves the file aside.
        if (rc != SQLITE_OK) rc = SQLITE_NOTADB;
    }
    // The message belongs to the connection, so it is copied out before the close. A failed open
    // can still leave a handle that needs closing.
    if (rc != SQLITE_OK) {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return rc;
    }
    *out = db;
    return SQLITE_OK;
}

}  // namespace

AnalyticsService::AnalyticsService() : clock_(systemSeconds) {}

void AnalyticsService::logEvent(std::string_view name, nlohmann::json params) {
    AnalyticsEvent event;
    event.time = now();
    event.name = std::string(name);
    // A bare 7 becomes {"value": 7}; null leaves the default empty object.
    if (params.is_object())
        event.params = std::move(params);
    else if (!params.is_null())
        event.params["value"] = std::move(params);
    if (!store(event)) return;
    if (onEvent) onEvent(event);
}

// Takes ownership of db, which may be null. A cap below 1 is raised to 1, because with 0 the trim
// would delete the row just inserted.
LocalAnalyticsService::LocalAnalyticsService(sqlite3* db, std::string path, std::int64_t cap)
    : db_(db), path_(std::move(path)), cap_(cap < 1 ? 1 : cap) {
    if (!db_) return;
    if (sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kTrim, -1, SQLITE_PREPARE_PERSISTENT, &trim_, nullptr) != SQLITE_OK)
        log::error("Analytics events ", path_.empty() ? "(memory)" : path_, ": cannot prepare: ", sqlite3_errmsg(db_));
}

LocalAnalyticsService::~LocalAnalyticsService() {
    // Both statements go before their connection; these calls accept null, so a service without a
    // database needs no special case.
    sqlite3_finalize(insert_);
    sqlite3_finalize(trim_);
    sqlite3_close_v2(db_);
}

// "saves/settings.json" gives "saves/events.db"; a bare file name gives "events.db" in the working
// directory.
std::string LocalAnalyticsService::pathBeside(const std::string& settingsPath) {
    return (fs::path(settingsPath).parent_path() / "events.db").string();
}

std::unique_ptr<LocalAnalyticsService> LocalAnalyticsService::open(const std::string& path, std::int64_t cap) {
    sqlite3* db = nullptr;
    std::string why;
    int rc = tryOpen(path, &db, &why);
    if (isDamage(rc)) {
        const std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        std::error_code ec;
        fs::rename(path, aside, ec);
        // SQLite finds these side files by the database's name, so any left behind would be taken
        // for the new file's own.
        for (const char* suffix : {"-wal", "-shm"})
            if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
        log::warning("Analytics events file ", path, " is damaged (", why, "); moved it to ", aside,
                     " and started a new one");
        rc = tryOpen(path, &db, &why);
    }
    // Failures other than damage, such as a missing folder or a lock held too long, come straight
    // here and leave the file where it is.
    if (rc != SQLITE_OK) {
        log::error("Cannot open the analytics events file ", path, ": ", why, "; keeping this run's events in memory");
        return openInMemory(cap);
    }
    return std::unique_ptr<LocalAnalyticsService>(new LocalAnalyticsService(db, path, cap));
}

std::unique_ptr<LocalAnalyticsService> LocalAnalyticsService::openInMemory(std::int64_t cap) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) {
        log::error("Analytics events in memory: ", db ? sqlite3_errmsg(db) : "out of memory", "; events are dropped");
        sqlite3_close_v2(db);
        db = nullptr;
    }
    // The result is never nullptr, even when db is. The empty path makes the log messages say
    // "(memory)".
    return std::unique_ptr<LocalAnalyticsService>(new LocalAnalyticsService(db, {}, cap));
}

bool LocalAnalyticsService::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool LocalAnalyticsService::store(AnalyticsEvent& event) {
    if (!insert_ || !trim_) return false;
    // Invalid UTF-8 in a parameter is replaced instead of making dump throw.
    const std::string params = event.params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The insert and the trim commit together: the table never holds more than cap rows on disk.
    bool ok = exec("BEGIN IMMEDIATE");
    if (ok) {
        sqlite3_bind_int64(insert_, 1, event.time);
        sqlite3_bind_text64(insert_, 2, event.name.data(), event.name.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_text64(insert_, 3, params.data(), params.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        ok = sqlite3_step(insert_) == SQLITE_DONE;
        // A stepped statement must be reset before it can be bound again, also after a failure.
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        event.id = sqlite3_last_insert_rowid(db_);
    }
    if (ok) {
        // With a cap of 5000 and a newest id of 5003, ids up to 3 are deleted and 5000 rows stay.
        sqlite3_bind_int64(trim_, 1, cap_);
        ok = sqlite3_step(trim_) == SQLITE_DONE;
        sqlite3_reset(trim_);
    }
    if (ok) ok = exec("COMMIT");
    if (ok) return true;
    log::error("Analytics events ", path_.empty() ? "(memory)" : path_, ": could not record \"", event.name,
               "\": ", sqlite3_errmsg(db_));
    // SQLite ends the transaction itself on some errors, so ROLLBACK runs only if one is still
    // open. It comes after the log line because it would overwrite the error text.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return false;
}

std::vector<AnalyticsEvent> LocalAnalyticsService::events(std::int64_t since, std::string_view name) const {
    std::vector<AnalyticsEvent> out;
    if (!db_) return out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, kSelect, -1, &stmt, nullptr) != SQLITE_OK) return out;
    sqlite3_bind_int64(stmt, 1, since);
    // A default string_view has a null data pointer, which would bind as NULL and match no row;
    // the literal keeps the "any name" case working.
    sqlite3_bind_text64(stmt, 2, name.empty() ? "" : name.data(), name.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        AnalyticsEvent e;
        e.id = sqlite3_column_int64(stmt, 0);
        e.time = sqlite3_column_int64(stmt, 1);
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        const auto* params = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        e.name = name ? name : "";
        // A row edited by hand into something that is not an object reads as no parameters.
        e.params = nlohmann::json::parse(params ? params : "", nullptr, false);
        // With exceptions off, unparsable text yields a discarded value, which is not an object
        // either and so is also replaced.
        if (!e.params.is_object()) e.params = nlohmann::json::object();
        out.push_back(std::move(e));
    }
    sqlite3_finalize(stmt);
    return out;
}

std::int64_t LocalAnalyticsService::size() const {
    if (!db_) return 0;
    sqlite3_stmt* stmt = nullptr;
    std::int64_t n = 0;
    if (sqlite3_prepare_v2(db_, kCount, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

}  // namespace engine
