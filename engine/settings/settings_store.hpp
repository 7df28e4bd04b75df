#pragma once
// Persistent key/value settings on SQLite (WAL mode, one row per key). Reads come from a cache
// kept in step with the file; every write is committed before it returns. Single-threaded.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class SettingType { Int, Float, String };
struct SettingValue {
    SettingType type;
    int i = 0;
    float f = 0;
    std::string s;
};

class SettingsStore {
public:
    /// Opens or creates the store file. A damaged or foreign file is moved aside (renamed to
    /// "<path>.damaged-<unix time>") with one warning log line naming both paths, and an empty
    /// store is used; so is a settings table of the wrong shape. Only one process at a time may
    /// have a file open: a second gets nullptr and a message saying so. Returns nullptr and sets *error (a message naming the path and the reason)
    /// when the folder cannot be created or written: the caller turns that into exit code 2.
    static std::unique_ptr<SettingsStore> open(const std::string& path, std::string* error);
    /// A store that lives only in memory (tests, and a fallback).
    static std::unique_ptr<SettingsStore> openInMemory();
    /// The default file: SDL_GetPrefPath("Wobble", "Wobble") + "settings.db" (follows XDG_DATA_HOME).
    static std::string defaultPath();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The stored int, or def if the key is missing or holds another type.
    int getInt(std::string_view key, int def = 0) const;
    /// The stored float, or def if the key is missing or holds another type.
    float getFloat(std::string_view key, float def = 0.f) const;
    /// The stored string, or def if the key is missing or holds another type.
    std::string getString(std::string_view key, std::string_view def = {}) const;
    /// Stores an int (replacing any type); committed before it returns.
    void setInt(std::string_view key, int value);
    /// Stores a float bit-exact (replacing any type); committed before it returns.
    void setFloat(std::string_view key, float value);
    /// Stores a string (replacing any type); committed before it returns.
    void setString(std::string_view key, std::string_view value);
    /// Whether the key holds a value of any type.
    bool has(std::string_view key) const;
    /// Removes one key (nothing happens if it is missing).
    void deleteKey(std::string_view key);
    /// Removes every key.
    void deleteAll();
    /// The key's value with its type, for dumps and queries.
    std::optional<SettingValue> get(std::string_view key) const;
    /// Every key and value, sorted by key.
    std::vector<std::pair<std::string, SettingValue>> all() const;
    /// The file behind the store; "" in memory.
    const std::string& path() const;
    /// Reads the file again through a connection of its own and says how it differs from what
    /// the store holds ("" when it holds every value): a write reported saved that is not on
    /// disk shows here. Always "" for a store in memory.
    std::string differenceFromFile() const;
    /// Copies the store to another file through SQLite's backup API.
    bool backupTo(const std::string& path, std::string* error) const;

private:
    SettingsStore(sqlite3* db, std::string path);
    void write(std::string_view key, SettingValue value);
    bool step(sqlite3_stmt* stmt, std::string_view action, std::optional<std::string_view> key);

    sqlite3* db_ = nullptr;  // null only if even an in-memory database could not be made
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::string path_;
    int lockFd_ = -1;  // holds the one-game-per-file lock while the store is open
    std::map<std::string, SettingValue, std::less<>> cache_;
};

}  // namespace engine
