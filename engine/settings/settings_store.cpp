/*
 * Keeps typed settings in a map in memory and writes each change through to an SQLite file.
 * Opening takes a per-file lock where flock exists, checks the file, then loads the rows it can
 * read into the map. From then on lookups use the map alone, while setters and deletes change the
 * map first and then run a prepared statement that commits by itself. A damaged or foreign file is
 * renamed and an empty store takes its place; a file that merely cannot be opened stays put and
 * the open fails. With no database at all, the same object still works from the map.
 */
#include "engine/settings/settings_store.hpp"

#include <SDL.h>
#include <sqlite3.h>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
// Where this is not defined, lockStoreFile takes no lock and returns -1, and SettingsStore::open
// goes on without treating that as an error.
#define WOBBLE_HAS_FLOCK 1
#endif

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/base/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Floats are kept as their 32-bit pattern in an INTEGER column: a REAL column would turn NaN
// into NULL, and the pattern reads back bit-exact whatever the value.
constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
// The conflict branch replaces the type along with the value, so a key that changes from int to
// string keeps one row and never pairs the new value with the old type.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";
// loadCache and readRow fetch these columns by position: 0 is the key, 1 the type, 2 the value.
// Changing the order here means changing the indexes there.
constexpr const char* kSelectAll = "SELECT key, type, value FROM settings";
// How long SQLite keeps retrying a locked database before it gives up with SQLITE_BUSY. Used for
// the store's own file and for the extra connections of differenceFromFile and backupTo.
constexpr int kBusyTimeoutMs = 2000;

// These words are stored in the type column and compared by readRow. Changing one here alone would
// make rows already saved under the old word count as unreadable on the next load.
const char* typeName(SettingType t) {
    switch (t) {
        case SettingType::Int: return "int";
        case SettingType::Float: return "float";
        case SettingType::String: return "string";
    }
    return "?";
}

// Extended result codes keep the primary code in the low byte, so the mask makes both forms match.
// SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, which is SQLITE_CORRUPT.
bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// sqlite3_bind_text treats a null pointer as SQL NULL, which an empty string_view may carry.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must stay alive
    // until step() clears the bindings. The length is passed, so the view needs no terminating
    // zero.
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

using Cache = std::map<std::string, SettingValue, std::less<>>;

// Decides what open() does with the file: Damaged and Foreign have it moved aside and a new one
// made, Failed leaves it in place and reports the reason.
enum class Outcome { Ok, Damaged, Foreign, Failed };

// What one try at opening produced. db is set only when outcome is Ok, and whoever receives the
// Attempt must then close it; on the other outcomes the connection is already closed.
struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::string reason;
    sqlite3* db = nullptr;
    Cache cache;
};

// Closes the connection and nulls the caller's pointer, so a failed try cannot leak or reuse it.
// The reason is taken as an own string because SQLite's message dies with the connection. An rc of
// SQLITE_OK gives Failed, which callers with their own verdict then overwrite.
Attempt failWith(sqlite3*& db, int rc, std::string reason) {
    Attempt a;
    a.outcome = isDamageCode(rc) ? Outcome::Damaged : Outcome::Failed;
    a.reason = std::move(reason);
    sqlite3_close_v2(db);
    db = nullptr;
    return a;
}

// SQLite can fail to open without giving a connection at all, for instance when memory runs out;
// then only the generic text for the code is available.
std::string errorText(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs a statement and collects its first column as text.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // A failed prepare leaves stmt null, so there is nothing to finalize on this path.
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (rows) rows->emplace_back(text ? text : "");
    }
    sqlite3_finalize(stmt);
    // Stepping ends with SQLITE_DONE on success, which is turned into SQLITE_OK so that callers
    // have one success code to compare with.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One row of the table into a value; false for a row we did not write (edited by hand).
bool readRow(sqlite3_stmt* stmt, SettingValue* out) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (!type) return false;
    // The storage class has to be read before the value is fetched as text, since that fetch may
    // convert the value in place and make the reported type meaningless.
    const int storage = sqlite3_column_type(stmt, 2);
    const std::string_view t(type);
    if (t == "int" && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // SQLite integers have 64 bits. A value such as 3000000000 does not fit an int, so the row
        // is refused instead of being cut down to a wrong number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        *out = SettingValue{SettingType::Int, static_cast<int>(v), 0.f, {}};
        return true;
    }
    if (t == "float" && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // A float's pattern is stored as an unsigned 32-bit number, so even negative floats are
        // positive here: -1.0f is 0xBF800000, stored as 3212836864. Anything outside 0 to
        // 4294967295 cannot be a pattern written by write().
        if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return false;
        *out = SettingValue{SettingType::Float, 0, std::bit_cast<float>(static_cast<std::uint32_t>(v)), {}};
        return true;
    }
    if (t == "string" && storage == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        // The byte count is asked for after the text, so it describes the UTF-8 form just fetched.
        // Using it keeps zero bytes inside a string, which would otherwise end it early.
        const int bytes = sqlite3_column_bytes(stmt, 2);
        *out = SettingValue{SettingType::String, 0, 0.f, std::string(text ? text : "", text ? bytes : 0)};
        return true;
    }
    return false;
}

// Adds each readable row to *cache and counts the others in *skipped, which the caller must set to
// 0 first. Skipped rows stay in the file. On an error the cache may hold part of the rows, so the
// result has to be checked before it is used.
int loadCache(sqlite3* db, Cache* cache, int* skipped) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        SettingValue value{SettingType::Int, 0, 0.f, {}};
        if (key && readRow(stmt, &value))
            cache->insert_or_assign(std::string(key, sqlite3_column_bytes(stmt, 0)), std::move(value));
        else
            ++*skipped;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A non-empty file that does not start with SQLite's magic is damaged before SQLite looks.
std::optional<std::string> headerProblem(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    // An empty file is a valid empty database to SQLite, so it is not reported as damaged; tryOpen
    // will create the table in it.
    if (ec || size == 0) return std::nullopt;
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;  // unreadable is not damaged: SQLite reports why it cannot open it
    char head[sizeof kMagic] = {};
    in.read(head, sizeof head);
    // A file shorter than 16 bytes fails on the count alone. The comparison includes the
    // terminating zero, which is part of the header.
    if (in.gcount() != sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0) return "not an SQLite database";
    return std::nullopt;
}

// Opens the file and checks it before changing anything, so a foreign file is left as it was.
Attempt tryOpen(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The error text is built before failWith runs and closes db; the same holds for the calls of
    // this form further down.
    if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite may quietly fall back to read-only when the file's permissions forbid writing, so
    // success above does not prove that saves will work. SQLITE_READONLY is not a damage code, so
    // the file is not moved.
    if (sqlite3_db_readonly(db, "main") == 1) return failWith(db, SQLITE_READONLY, "the file cannot be written");

    std::vector<std::string> rows;
    // Opening does not read the file's content yet, so damage tends to show up at this first
    // query. A healthy database answers with exactly one row, "ok"; otherwise the rows describe
    // problems and the first goes into the reason.
    rc = queryColumn(db, "PRAGMA quick_check", &rows);
    if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));
    if (rows.size() != 1 || rows[0] != "ok")
        return failWith(db, SQLITE_CORRUPT, "integrity check: " + (rows.empty() ? std::string("no answer") : rows[0]));

    std::vector<std::string> tables;
    // SQLite's internal tables start with sqlite_ and must not make a file look foreign. The
    // underscore is escaped because a bare one in LIKE matches any character.
    rc = queryColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                     &tables);
    if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));
    bool ours = false;
    std::string others;
    for (const auto& t : tables) {
        if (t == "settings")
            ours = true;
        else
            others += (others.empty() ? "" : ", ") + t;
    }
    // Other tables beside a settings table are tolerated. They matter only when there is no
    // settings table: then the file belongs to something else, and nothing may be created in it.
    if (ours) {
        // The key must be the primary key too: without it the save statement cannot be made and
        // every write would stay in memory only.
        std::vector<std::string> columns;
        // Each column becomes "name:pk", where pk is its 1-based place in the primary key or 0 if
        // it is not part of it. A table whose key column is not the primary key gives "key:0" and
        // is refused below.
        rc = queryColumn(db, "SELECT name || ':' || pk FROM pragma_table_info('settings') ORDER BY cid", &columns);
        if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));
        if (columns != std::vector<std::string>{"key:1", "type:0", "value:0"}) {
            Attempt a = failWith(db, SQLITE_OK, "its settings table has another layout");
            a.outcome = Outcome::Foreign;
            return a;
        }
    } else if (!others.empty()) {
        Attempt a = failWith(db, SQLITE_OK, "it holds other tables (" + others + ") and no settings table");
        a.outcome = Outcome::Foreign;
        return a;
    }

    std::vector<std::string> mode;
    rc = queryColumn(db, "PRAGMA journal_mode = WAL", &mode);
    if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));
    if (mode.empty() || mode[0] != "wal")
        log::warning("Settings file ", path, " could not switch to WAL mode (", mode.empty() ? "?" : mode[0],
                     "); writes still commit one by one");
    // NORMAL in WAL mode keeps every commit through a process crash; only a power cut can lose the last ones.
    rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // Reached without a settings table only when the file has no other tables either, so the table
    // is created in a new or empty database.
    if (rc == SQLITE_OK && !ours) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));

    // Every statement the store runs must prepare here, or the store would report writes it cannot make.
    for (const char* sql : {kUpsert, kDelete, kDeleteAll}) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        // Finalizing right away is enough, as this is only a trial; the constructor prepares its
        // own copies. After a failed prepare stmt is null and finalizing it does nothing, so the
        // error message read below is still the one from the prepare.
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK) continue;
        Attempt a = failWith(db, rc, std::string("its statements cannot be prepared: ") + errorText(db, rc));
        // A damage code keeps its outcome. Other failures become Foreign, so open() replaces the
        // file rather than giving up on it.
        if (a.outcome == Outcome::Failed) a.outcome = Outcome::Foreign;
        return a;
    }

    Attempt a;
    int skipped = 0;
    rc = loadCache(db, &a.cache, &skipped);
    if (rc != SQLITE_OK) return failWith(db, rc, errorText(db, rc));
    if (skipped > 0) log::warning("Settings file ", path, ": ignored ", skipped, " rows it could not read");
    a.outcome = Outcome::Ok;
    a.db = db;
    return a;
}

// Renames the file (and any WAL beside it, which belongs to it and would otherwise be replayed
// into the new store) to "<path>.damaged-<unix time>". Returns the new name, or "" with *error.
std::string moveAside(const std::string& path, std::string* error) {
    const std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    std::error_code ec;
    // Looks for a free name for both the database and its WAL, since a rename may replace an
    // existing file. If "x.damaged-100" is taken, the next tries are "x.damaged-100-1" and
    // "x.damaged-100-2".
    for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        *error = "cannot move it to " + aside + ": " + ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        if (!fs::exists(path + suffix, ec)) continue;
        fs::rename(path + suffix, aside + suffix, ec);
        if (ec) {
            *error = "cannot move " + path + suffix + " aside: " + ec.message();
            return {};
        }
    }
    return aside;
}

// One game per settings file: two would overwrite each other's balances. The lock is the
// system's (flock on "<path>.lock"), so it goes with the process however that ends. Returns the
// descriptor that holds it, -1 with *why when another process has it or it cannot be taken.
int lockStoreFile(const std::string& path, std::string* why) {
#ifdef WOBBLE_HAS_FLOCK
    // The lock sits on a separate file because the database itself may be renamed by moveAside
    // while the lock is held; a lock on it would follow the old file to its new name.
    const std::string lockPath = path + ".lock";
    // O_CLOEXEC keeps the descriptor out of programs this process launches; one that inherited it
    // would hold the lock after the game has ended.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = "cannot create its lock file " + lockPath + ": " + std::strerror(errno);
        return -1;
    }
    // LOCK_NB makes a second game fail at once with EWOULDBLOCK instead of hanging until the first
    // one quits.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        *why = held ? std::string("another Wobble is already running on it; close that one first, or give this "
                                  "one its own file with --settings")
                    : "cannot lock " + lockPath + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
#else
    (void)path;
    (void)why;
    return -1;
#endif
}

void unlockStoreFile(int fd) {
#ifdef WOBBLE_HAS_FLOCK
    if (fd >= 0) ::close(fd);  // closing the descriptor releases the lock
#else
    (void)fd;
#endif
}

// The caller reports the message (and exits); it is logged only when nobody asked for it.
std::unique_ptr<SettingsStore> fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    else
        log::error(message);
    return nullptr;
}

}  // namespace

// Takes ownership of db, which may be null for a store that lives in the cache only. The
// statements are kept for the store's lifetime and reused for each write; one that fails to
// prepare is logged, and its operation then changes the cache alone.
SettingsStore::SettingsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {
    if (!db_) return;
    for (auto [sql, stmt] : {std::pair{kUpsert, &upsert_}, {kDelete, &delete_}, {kDeleteAll, &deleteAll_}}) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
            log::error("Settings store ", path_.empty() ? "(memory)" : path_, ": cannot prepare a statement: ",
                       sqlite3_errmsg(db_));
    }
}

// Statements go before their connection, and the lock goes last, so another process cannot take
// over the file while this one is still closing it. Finalizing or closing a null pointer does
// nothing, which covers the cache-only store.
SettingsStore::~SettingsStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    sqlite3_close_v2(db_);
    unlockStoreFile(lockFd_);
}

// Creates the parent folder, takes the lock, checks the file and gives it one second chance after
// moving it aside. Returns null on failure with the message in *error, or in the log when error is
// null. The lock must come before any check, because a check can end in renaming a file that
// another game is using.
std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path, std::string* error) {
    if (path.empty()) return fail(error, "Cannot open the settings store: no file path given");
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec || !fs::is_directory(parent))
            return fail(error, "Cannot create the folder " + parent.string() + " for the settings file " + path + ": " +
                                   (ec ? ec.message() : "not a folder"));
    }

    std::string lockProblem;
    const int lockFd = lockStoreFile(path, &lockProblem);
#ifdef WOBBLE_HAS_FLOCK
    if (lockFd < 0) return fail(error, "Cannot open the settings file " + path + ": " + lockProblem);
#endif
    // Releases the lock on each early return below. Once the store exists it takes over the
    // descriptor, and setting fd to -1 keeps this destructor from closing it.
    struct LockGuard {
        int fd;
        ~LockGuard() { unlockStoreFile(fd); }
    } guard{lockFd};

    auto moveAndReport = [&](const std::string& what) -> bool {
        std::string why;
        const std::string aside = moveAside(path, &why);
        if (aside.empty()) {
            // The failure is reported here already, so callers that get false just return null.
            fail(error, "Settings file " + path + " " + what + ", and " + why);
            return false;
        }
        log::warning("Settings file ", path, " ", what, "; moved it to ", aside, " and started with empty settings");
        return true;
    };

    // When the header is wrong the file is moved first, so the tryOpen below finds nothing at the
    // path and creates a new database.
    if (auto problem = headerProblem(path)) {
        if (!moveAndReport("is damaged (" + *problem + ")")) return nullptr;
    }
    Attempt a = tryOpen(path);
    if (a.outcome == Outcome::Damaged || a.outcome == Outcome::Foreign) {
        const std::string what = a.outcome == Outcome::Damaged ? "is damaged (" + a.reason + ")"
                                                               : "is not a settings store (" + a.reason + ")";
        if (!moveAndReport(what)) return nullptr;
        // Tried once more only, now on a path where the file has been moved away. If that fails
        // too, the error below reports it instead of looping.
        a = tryOpen(path);
    }
    if (a.outcome != Outcome::Ok) return fail(error, "Cannot open the settings file " + path + ": " + a.reason);

    std::unique_ptr<SettingsStore> store(new SettingsStore(a.db, path));
    store->cache_ = std::move(a.cache);
    store->lockFd_ = guard.fd;
    guard.fd = -1;
    return store;
}

// Returns a store even when SQLite fails: db is then null, and setters and getters still work
// through the cache. The path stays empty, which other methods use to tell that there is no file.
std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        log::error("Settings store in memory: ", db ? sqlite3_errmsg(db) : "out of memory",
                   "; keeping values in the cache only");
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(db, {}));
}

std::string SettingsStore::defaultPath() {
    char* folder = SDL_GetPrefPath("Wobble", "Wobble");
    if (!folder) {
        log::warning("No user data folder for the settings store: ", SDL_GetError());
        return {};
    }
    // SDL's folder ends with a path separator, so the name can be appended directly. The string
    // belongs to the caller and must go back through SDL_free.
    std::string path = std::string(folder) + "settings.db";
    SDL_free(folder);
    return path;
}

// The stored type must match exactly; there is no conversion. After setInt("volume", 3),
// getFloat("volume", 0.5f) returns 0.5, the same as for a missing key.
int SettingsStore::getInt(std::string_view key, int def) const {
    const auto it = cache_.find(key);
    return it != cache_.end() && it->second.type == SettingType::Int ? it->second.i : def;
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    const auto it = cache_.find(key);
    return it != cache_.end() && it->second.type == SettingType::Float ? it->second.f : def;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    const auto it = cache_.find(key);
    return it != cache_.end() && it->second.type == SettingType::String ? it->second.s : std::string(def);
}

void SettingsStore::setInt(std::string_view key, int value) { write(key, SettingValue{SettingType::Int, value, 0.f, {}}); }

void SettingsStore::setFloat(std::string_view key, float value) {
    write(key, SettingValue{SettingType::Float, 0, value, {}});
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    write(key, SettingValue{SettingType::String, 0, 0.f, std::string(value)});
}

bool SettingsStore::has(std::string_view key) const { return cache_.find(key) != cache_.end(); }

// The delete runs even when the cache lacks the key, which also removes a row that loading skipped
// as unreadable.
void SettingsStore::deleteKey(std::string_view key) {
    if (const auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    if (!delete_) return;
    bindText(delete_, 1, key);
    step(delete_, "delete", key);
}

void SettingsStore::deleteAll() {
    cache_.clear();
    if (deleteAll_) step(deleteAll_, "delete all settings", std::nullopt);
}

std::optional<SettingValue> SettingsStore::get(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, SettingValue>> SettingsStore::all() const { return {cache_.begin(), cache_.end()}; }

const std::string& SettingsStore::path() const { return path_; }

void SettingsStore::write(std::string_view key, SettingValue value) {
    // The cache takes the value even if the file refuses it, so the running game stays consistent.
    auto it = cache_.find(key);
    if (it != cache_.end())
        it->second = std::move(value);
    else
        it = cache_.emplace(std::string(key), std::move(value)).first;
    // Without a prepared statement the value lives in the cache alone and is gone when the store
    // is destroyed.
    if (!upsert_) return;
    const SettingValue& v = it->second;  // outlives the step, as SQLITE_STATIC needs
    bindText(upsert_, 1, key);
    sqlite3_bind_text(upsert_, 2, typeName(v.type), -1, SQLITE_STATIC);
    switch (v.type) {
        case SettingType::Int: sqlite3_bind_int64(upsert_, 3, v.i); break;
        // The pattern goes through an unsigned type so it widens without a sign: 1.0f is stored as
        // 1065353216 and -1.0f as 3212836864. A signed one would make negative floats negative
        // numbers, which readRow refuses.
        case SettingType::Float: sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(v.f)); break;
        case SettingType::String: bindText(upsert_, 3, v.s); break;
    }
    step(upsert_, "save", key);
}

// Runs a statement whose values are already bound and leaves it ready for the next use, whether it
// worked or not. key only serves the log message. False means the file did not take the change;
// the cache keeps it.
bool SettingsStore::step(sqlite3_stmt* stmt, std::string_view action, std::optional<std::string_view> key) {
    // One statement in autocommit mode: committed (or rolled back) before this returns.
    const int rc = sqlite3_step(stmt);
    // Copied before the reset and rollback below, since later SQLite calls on the connection can
    // replace the message.
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    // Drops the pointers bound with SQLITE_STATIC, which refer to the caller's text and may dangle
    // once this call has returned.
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    // Some errors can leave a transaction open. Ending it returns the connection to autocommit, so
    // that later writes again commit one by one.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    log::error("Settings store ", path_.empty() ? "(memory)" : path_, ": could not ", action,
               key ? " \"" + std::string(*key) + "\"" : std::string(), ": ", message);
    return false;
}

// Reads the file back through a second, read-only connection, so it sees what was really committed
// and not the store's own state. Returns the first difference found, or an empty string when both
// agree or there is no file to compare. Rows that cannot be read are left out of the comparison.
std::string SettingsStore::differenceFromFile() const {
    if (path_.empty() || !db_) return {};
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    Cache onDisk;
    int skipped = 0;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = loadCache(db, &onDisk, &skipped);
    }
    const std::string why = rc == SQLITE_OK ? std::string() : errorText(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) return "cannot read " + path_ + " back: " + why;
    auto same = [](const SettingValue& a, const SettingValue& b) {
        if (a.type != b.type) return false;
        switch (a.type) {
            case SettingType::Int: return a.i == b.i;
            // Comparing bits makes a NaN equal to itself, which == would not, and tells 0.0 from
            // -0.0.
            case SettingType::Float: return std::bit_cast<std::uint32_t>(a.f) == std::bit_cast<std::uint32_t>(b.f);
            case SettingType::String: return a.s == b.s;
        }
        return false;
    };
    for (const auto& [key, value] : cache_) {
        const auto it = onDisk.find(key);
        if (it == onDisk.end()) return "\"" + key + "\" is not in the file";
        if (!same(it->second, value)) return "\"" + key + "\" differs in the file";
    }
    // The loop above cannot notice rows that exist only in the file, so the comparison has to run
    // in this direction too.
    for (const auto& [key, value] : onDisk)
        if (!cache_.count(key)) return "\"" + key + "\" is in the file but was deleted";
    return {};
}

// Copies the open database page by page with SQLite's backup API, replacing what a database at the
// target path held. Unlike opening, a failure is logged even when the caller also takes the
// message.
bool SettingsStore::backupTo(const std::string& path, std::string* error) const {
    auto failed = [&](std::string message) {
        message = "Cannot back up the settings to " + path + ": " + message;
        log::error(message);
        if (error) *error = std::move(message);
        return false;
    };
    if (!db_) return failed("the store has no database");
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path or a link to the store is
    // caught too. A target that does not exist yet yields an error code and false, and the backup
    // goes on.
    if (!path_.empty() && fs::equivalent(path, path_, ec)) return failed("it is the store's own file");
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = errorText(dest, rc);
        sqlite3_close_v2(dest);
        return failed(why);
    }
    sqlite3_busy_timeout(dest, kBusyTimeoutMs);
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db_, "main");
    if (!backup) {
        // SQLite records backup errors on the destination connection, so the text is taken from
        // dest, and before dest is closed.
        std::string why = sqlite3_errmsg(dest);
        sqlite3_close_v2(dest);
        return failed(why);
    }
    // A page count of -1 copies all remaining pages in one call, so success shows as SQLITE_DONE
    // rather than SQLITE_OK.
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    std::string why = rc == SQLITE_DONE ? std::string() : errorText(dest, rc);
    // Closing lets SQLite checkpoint its own WAL, so the copy is one self-contained file.
    sqlite3_close_v2(dest);
    if (rc != SQLITE_DONE) return failed(why);
    return true;
}

}  // namespace engine
