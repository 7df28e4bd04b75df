/*
 * Checks a settings store kept in an SQLite file: exact values and types, writes that outlast a
 * kill or a full disk, damaged files set aside, one owner per file, and backups. Each test gets a
 * fresh temporary folder, with the store's path in a subfolder that does not exist yet. A test
 * closes its store by scope or reset before opening it again, because a second open is refused
 * while the first lives. Tests that need a dying process fork a child, which reports through exit
 * codes or a pipe and leaves by _exit or a signal, so it never returns into the test framework or
 * the fixture's cleanup.
 */
#include "engine/settings/settings_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/base/log.hpp"

namespace engine {
namespace {
namespace fs = std::filesystem;

// These helpers fill only the field that belongs to the type and zero the rest; same() later looks
// at that one field alone.
SettingValue intValue(int v) { return {SettingType::Int, v, 0.f, {}}; }
SettingValue floatValue(float v) { return {SettingType::Float, 0, v, {}}; }
SettingValue stringValue(std::string v) { return {SettingType::String, 0, 0.f, std::move(v)}; }

// Floats compare by bit pattern so -0 and NaN payloads count.
bool same(const SettingValue& a, const SettingValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case SettingType::Int: return a.i == b.i;
        // With a plain == a lost sign on -0 would go unnoticed, and a NaN would not even equal
        // itself.
        case SettingType::Float: return std::bit_cast<std::uint32_t>(a.f) == std::bit_cast<std::uint32_t>(b.f);
        case SettingType::String: return a.s == b.s;
    }
    // Reached only if the type holds a value outside the three enumerators.
    return false;
}

void put(SettingsStore& store, const std::string& key, const SettingValue& v) {
    switch (v.type) {
        case SettingType::Int: store.setInt(key, v.i); break;
        case SettingType::Float: store.setFloat(key, v.f); break;
        case SettingType::String: store.setString(key, v.s); break;
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    // Truncates what was there; the stream's destructor flushes and closes the file before the
    // helper returns.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Makes an SQLite file outside the store, for foreign and empty databases.
void makeDatabase(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and templ holds the
        // real folder name afterwards.
        std::string templ = (fs::temp_directory_path() / "wobble-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        // A folder that does not exist yet: open creates it.
        path_ = (dir_ / "data" / "Wobble" / "settings.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<SettingsStore> openStore() {
        std::string error;
        auto store = SettingsStore::open(path_, &error);
        // ASSERT cannot be used in a function that returns a value, so a failed open is only
        // recorded here and callers test the pointer themselves before using it.
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    // Every file moved aside next to the store.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        // The store's folder must exist by now, since this iterator throws when it cannot open it.
        for (const auto& e : fs::directory_iterator(fs::path(path_).parent_path())) {
            const std::string name = e.path().filename().string();
            // The -wal and -shm companions are skipped so that one damaged database counts as one
            // file.
            if (name.starts_with("settings.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                out.push_back(e.path());
        }
        return out;
    }

    fs::path dir_;
    std::string path_;
};

// Every value is read twice: from the store that wrote it and from a second one that has only the
// file to go by.
TEST_F(SettingsStoreTest, ValuesRoundTripBitExactAndSurviveReopen) {
    // Chosen for what a careless conversion would lose: the integer limits, the sign of zero, NaN
    // bits, a denormal, an empty string, text outside ASCII and quotes that would break SQL built
    // by hand. The string with an embedded zero gets an explicit length of 3, as the plain
    // constructor would stop after "a". Keys must be unique, because the size check after
    // reopening counts one entry per case.
    const std::vector<std::pair<std::string, SettingValue>> cases = {
        {"coin", intValue(100)},
        {"int-min", intValue(INT_MIN)},
        {"int-max", intValue(INT_MAX)},
        {"health", floatValue(95.3f)},
        {"negative-zero", floatValue(-0.f)},
        {"nan-payload", floatValue(std::bit_cast<float>(std::uint32_t{0x7fc01234}))},
        {"minus-infinity", floatValue(-std::numeric_limits<float>::infinity())},
        {"denormal", floatValue(std::numeric_limits<float>::denorm_min())},
        {"LENGUAGE", stringValue("es")},
        {"empty-string", stringValue("")},
        {"with-nul", stringValue(std::string("a\0b", 3))},
        {"ñandú 🐶 ключ", stringValue("¡Hola, niño! 🐾 e\u0301")},
        {"", intValue(7)},
        {"quote'); DROP TABLE settings; --", stringValue("'\"")},
    };
    {
        // The inner scope closes this store, without which the open below would be refused.
        auto store = openStore();
        ASSERT_TRUE(store);
        for (const auto& [key, v] : cases) put(*store, key, v);
        for (const auto& [key, v] : cases) {
            auto got = store->get(key);
            ASSERT_TRUE(got) << key;
            EXPECT_TRUE(same(*got, v)) << key;
        }
    }
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->path(), path_);
    auto all = reopened->all();
    ASSERT_EQ(all.size(), cases.size());
    // The order is that of std::string's operator<, which compares bytes and knows no language
    // rules.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    for (const auto& [key, v] : cases) {
        auto got = reopened->get(key);
        ASSERT_TRUE(got) << key;
        EXPECT_TRUE(same(*got, v)) << key;
    }
    EXPECT_EQ(reopened->getInt("coin"), 100);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened->getFloat("health")), std::bit_cast<std::uint32_t>(95.3f));
    EXPECT_EQ(reopened->getString("ñandú 🐶 ключ"), "¡Hola, niño! 🐾 e\u0301");
}

TEST_F(SettingsStoreTest, ReadsGiveTheDefaultWhenMissingOrOfAnotherType) {
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults used below: int 42, float -1, string "def".
    const Case cases[] = {
        {"i", 7, -1.f, "def"},
        {"f", 42, 1.5f, "def"},
        {"s", 42, -1.f, "text"},
        {"missing", 42, -1.f, "def"},
    };
    // Run on the live store and again after reopening, so the type as well as the value must have
    // reached the file.
    auto check = [&](const SettingsStore& store) {
        for (const auto& c : cases) {
            EXPECT_EQ(store.getInt(c.key, 42), c.asInt) << c.key;
            EXPECT_EQ(store.getFloat(c.key, -1.f), c.asFloat) << c.key;
            EXPECT_EQ(store.getString(c.key, "def"), c.asString) << c.key;
        }
        EXPECT_EQ(store.getInt("missing"), 0);
        EXPECT_EQ(store.getFloat("missing"), 0.f);
        EXPECT_EQ(store.getString("missing"), "");
    };
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        // A write of another type replaces the type too.
        store->setString("i", "was a string");
        // The last write decides both type and value. "i" ends as int 7, so a string read gives
        // "def" and not "7"; "f" ends as 1.5, so an int read gives 42, neither the old 3 nor a
        // rounded 1.
        store->setInt("i", 7);
        store->setInt("f", 3);
        store->setFloat("f", 1.5f);
        store->setString("s", "text");
        check(*store);
    }
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    check(*reopened);
    EXPECT_EQ(SettingsStore::openInMemory()->getInt("anything", 5), 5);
}

TEST_F(SettingsStoreTest, HasDeleteAndDeleteAllAreKeptAcrossReopen) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        store->setInt("a", 1);
        store->setFloat("b", 2.f);
        store->setString("c", "3");
        store->deleteKey("b");
        // Deleting a key that does not exist has to be harmless.
        store->deleteKey("never-set");
        EXPECT_TRUE(store->has("a"));
        EXPECT_FALSE(store->has("b"));
        EXPECT_FALSE(store->get("b"));
    }
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        auto all = store->all();
        // Three keys were set and "b" was deleted, so "a" and "c" remain, in key order.
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].first, "a");
        EXPECT_EQ(all[1].first, "c");
        store->deleteAll();
        EXPECT_TRUE(store->all().empty());
        EXPECT_FALSE(store->has("a"));
    }
    // A third open, to show that deleteAll reached the file and did not just empty the memory.
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->all().empty());
    store->setInt("after", 1);  // still usable after deleting everything
    EXPECT_EQ(store->getInt("after"), 1);
}

TEST_F(SettingsStoreTest, InMemoryStoreWorksWithoutAFile) {
    auto store = SettingsStore::openInMemory();
    EXPECT_EQ(store->path(), "");
    store->setFloat("x", 0.25f);
    store->setString("y", "z");
    store->deleteKey("y");
    EXPECT_EQ(store->getFloat("x"), 0.25f);
    EXPECT_FALSE(store->has("y"));
}

// A write has reached the file once the call returns: a kill right after it loses nothing.
TEST_F(SettingsStoreTest, WritesSurviveSigkillRightAfterTheCall) {
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    // The child must not use test assertions, whose results would die with it. Exit code 3 means
    // the store did not open, and 4 that the signal did not end the process.
    if (pid == 0) {
        auto store = SettingsStore::open(path_, nullptr);
        if (!store) _exit(3);
        store->setInt("coin", 250);
        store->setString("LENGUAGE", "es");
        store->deleteKey("coin");
        // Set, deleted and set again, so the parent must find 251. A lost last write would show as
        // the default, a lost delete and write as 250.
        store->setInt("coin", 251);
        store->setFloat("food", 42.25f);
        // SIGKILL cannot be caught and runs no destructors, so the store gets no chance to save
        // anything on the way out.
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The killed process never closed the store, so its commits are still in the WAL.
    EXPECT_TRUE(fs::exists(path_ + "-wal"));

    LogCapture log;
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("coin"), 251);
    EXPECT_EQ(store->getString("LENGUAGE"), "es");
    EXPECT_EQ(store->getFloat("food"), 42.25f);
    // A WAL left by a killed process is ordinary SQLite recovery and must not be taken for damage.
    EXPECT_FALSE(log.contains("damaged"));
}

// A write the disk refuses is logged, the running game keeps the value, and the file stays sound.
TEST_F(SettingsStoreTest, FailedWriteLogsAndKeepsTheValueInMemory) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        store->setInt("coin", 5);
    }
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        LogCapture log;
        auto store = SettingsStore::open(path_, nullptr);
        if (!store) _exit(10);
        // Done before the limit is set, so that the WAL exists when its size is taken. For a
        // missing file file_size returns the largest possible number, which would leave no real
        // limit.
        store->setInt("coin", 6);
        // Cap file sizes at what is on disk now: the big commit fails as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error code; by default the
        // signal would end the child.
        rlimit old{};
        if (getrlimit(RLIMIT_FSIZE, &old) != 0) _exit(11);
        // Only the soft limit is lowered in this copy. The hard limit stays, which is what lets
        // the child raise the soft one again later.
        rlimit full = old;
        std::error_code ec;
        full.rlim_cur = static_cast<rlim_t>(std::max(fs::file_size(path_, ec), fs::file_size(path_ + "-wal", ec)));
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(11);
        // 1 << 20 is 1,048,576 bytes, which has to be more than the limit leaves room for.
        store->setString("big", std::string(1 << 20, 'x'));
        if (log.count("could not save \"big\"") != 1) _exit(12);
        // The refused value is still readable at full length, and the earlier write is
        // undisturbed.
        if (store->getString("big").size() != (1u << 20) || store->getInt("coin") != 6) _exit(13);
        // Space again: the store goes on saving.
        if (setrlimit(RLIMIT_FSIZE, &old) != 0) _exit(11);
        store->setInt("coin", 7);
        // Still the one message from the big value: the write just made succeeded and logged
        // nothing new.
        if (log.count("could not save") != 1) _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 rlimit, 12 no error logged, 13 value lost in memory, 14 later write failed";

    LogCapture log;
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("coin"), 7);
    // The value lived only in the child's memory, so the file must not contain it, not even in
    // part.
    EXPECT_FALSE(store->has("big"));
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_TRUE(asideFiles().empty());
}

// Each case builds a different unusable file at the store's path. The open must still succeed with
// an empty store, keep the old bytes under another name, warn once, and leave a file that opens
// quietly the next time.
TEST_F(SettingsStoreTest, DamagedOrForeignFileIsMovedAsideAndAnEmptyStoreUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& p) { writeFile(p, std::string(5000, '\x5a') + "not a database"); }},
        {"tiny garbage", [](const std::string& p) { writeFile(p, "x"); }},
        {"scribbled pages",
         [](const std::string& p) {
             {
                 // The extra scope closes the store first, so that the bytes read below come from
                 // a finished database file.
                 auto store = SettingsStore::open(p, nullptr);
                 for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(100, 'v'));
             }
             std::string bytes = readFile(p);
             // Makes sure there is something to damage: more than 12,288 bytes, of which the first
             // 4096 are left alone.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites every seventh byte from 4096 on (4096, 4103, 4110 and so forth). The
             // start of the file keeps its valid SQLite header, so looking at the header alone
             // would not reveal the damage.
             for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\xff';
             writeFile(p, bytes);
         }},
        {"foreign database", [](const std::string& p) { makeDatabase(p, "CREATE TABLE pets (name TEXT)"); }},
        {"settings table of another layout",
         [](const std::string& p) { makeDatabase(p, "CREATE TABLE settings (name TEXT, val)"); }},
        // Its save statement cannot be made: every write would have stayed in memory only.
        {"settings table without its primary key",
         [](const std::string& p) {
             makeDatabase(p, "CREATE TABLE settings (key TEXT, type TEXT, value); "
                             "INSERT INTO settings VALUES ('coin', 'int', 5)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's files, or its moved file would be counted again.
        fs::remove_all(dir_ / "data");
        fs::create_directories(fs::path(path_).parent_path());
        c.make(path_);
        // Taken before the open, to prove afterwards that the moved file is unchanged byte for
        // byte.
        const std::string original = readFile(path_);

        LogCapture log;
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->all().empty());
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), original);
        // Counts the lines that name both the old and the new path. The space after path_ matters:
        // the new name starts with the old one and continues with ".damaged-", so a bare search
        // for path_ would also match the new path alone.
        int warnings = 0;
        for (const auto& line : log.lines())
            if (line.find(path_ + " ") != std::string::npos && line.find(aside[0].string()) != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings, 1) << (log.lines().empty() ? "" : log.lines()[0]);

        store->setInt("coin", 9);
        // Closes the store so that it can be opened again, and the log is cleared so that only
        // messages of the second open are judged.
        store.reset();
        log.clear();
        store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("coin"), 9);
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    }
}

// Two games on one file would overwrite each other's balances; the second is refused for as long
// as the first has the file, however the first ends.
TEST_F(SettingsStoreTest, OneProcessAtATimeOwnsAFile) {
    auto first = openStore();
    ASSERT_TRUE(first);
    first->setInt("coin", 10);
    std::string error;
    // The refusal holds even within one process while the first store is alive.
    EXPECT_EQ(SettingsStore::open(path_, &error), nullptr);
    EXPECT_NE(error.find("another Wobble is already running on it"), std::string::npos) << error;
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    first.reset();
    // The store returned here is a temporary and is destroyed at the end of the statement, so the
    // file is free again before the fork.
    EXPECT_NE(openStore(), nullptr);

    // A process killed while it holds the file leaves it free.
    int ready[2];
    // The pipe tells the parent when the child has finished opening; without it the parent might
    // try first and get the file itself.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        auto store = SettingsStore::open(path_, nullptr);
        const char ok = store ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(3);
        // Holds the store open until the parent's signal arrives.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    EXPECT_EQ(SettingsStore::open(path_, &error), nullptr);
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone. Opening right after kill could still find the file
    // held.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(ready[0]);
    close(ready[1]);
    auto after = openStore();
    ASSERT_TRUE(after);
    // The child wrote nothing, so the balance from the first store must be intact.
    EXPECT_EQ(after->getInt("coin"), 10);
}

// A WAL left beside a damaged file belongs to it; replayed into the new store it would corrupt it.
TEST_F(SettingsStoreTest, StrayWalMovesAsideWithTheDamagedFile) {
    fs::create_directories(fs::path(path_).parent_path());
    // The bytes are no SQLite header, so the main file is judged damaged while the WAL lies beside
    // it.
    writeFile(path_, std::string(4096, 'g'));
    writeFile(path_ + "-wal", "old wal bytes");
    LogCapture log;
    auto store = openStore();
    ASSERT_TRUE(store);
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The WAL takes the moved file's new name plus "-wal", so the two still belong together by
    // name.
    EXPECT_EQ(readFile(aside[0].string() + "-wal"), "old wal bytes");
    store->setInt("coin", 1);
    EXPECT_EQ(store->getInt("coin"), 1);
}

TEST_F(SettingsStoreTest, EmptyFileAndEmptyDatabaseBecomeANewStore) {
    // SQLite accepts a file of zero bytes as an empty database. Setting user_version makes it
    // write a real header, which gives the other case: a valid, non-empty file without tables.
    // Neither counts as damage.
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"zero bytes", [](const std::string& p) { writeFile(p, ""); }},
        {"database without tables", [](const std::string& p) { makeDatabase(p, "PRAGMA user_version = 3"); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_ / "data");
        fs::create_directories(fs::path(path_).parent_path());
        make(path_);
        LogCapture log;
        {
            auto store = openStore();
            ASSERT_TRUE(store);
            store->setInt("coin", 3);
        }
        // The inner store is closed by now, so this one reads what was saved into the formerly
        // empty file.
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("coin"), 3);
        EXPECT_TRUE(asideFiles().empty());
        EXPECT_FALSE(log.contains("damaged"));
    }
}

TEST_F(SettingsStoreTest, UnusablePathGivesNullAndAMessageNamingIt) {
    writeFile(dir_ / "plain-file", "x");
    fs::create_directories(dir_ / "a-folder");
    // Three ways to fail: the parent is a plain file, the parent would have to be created below a
    // plain file, and the path is itself a folder.
    const std::string paths[] = {
        (dir_ / "plain-file" / "settings.db").string(),
        (dir_ / "plain-file" / "deeper" / "settings.db").string(),
        (dir_ / "a-folder").string(),
    };
    for (const auto& p : paths) {
        std::string error;
        EXPECT_EQ(SettingsStore::open(p, &error), nullptr) << p;
        EXPECT_NE(error.find(p), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(SettingsStore::open("", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // The failed opens must not have replaced or changed the file that stood in the way.
    EXPECT_EQ(readFile(dir_ / "plain-file"), "x");
}

TEST_F(SettingsStoreTest, BackupOpensWithTheSameValues) {
    auto fileStore = openStore();
    ASSERT_TRUE(fileStore);
    auto memoryStore = SettingsStore::openInMemory();
    // Both kinds of store get the same values, so the backup of one that has no file is held to
    // the same standard.
    for (auto* store : {fileStore.get(), memoryStore.get()}) {
        store->setInt("coin", 120);
        store->setFloat("health", 33.3f);
        store->setString("LENGUAGE", "es");
        store->setString("niño", "🐶");
    }
    for (auto* store : {fileStore.get(), memoryStore.get()}) {
        SCOPED_TRACE(store->path().empty() ? "memory" : "file");
        const std::string backup = (dir_ / (store->path().empty() ? "memory.db" : "file.db")).string();
        std::string error;
        ASSERT_TRUE(store->backupTo(backup, &error)) << error;
        LogCapture log;
        // The backup is opened as an ordinary store, so it must pass the same checks as any
        // settings file and not be set aside.
        auto copy = SettingsStore::open(backup, &error);
        ASSERT_TRUE(copy) << error;
        EXPECT_FALSE(log.contains("damaged"));
        const auto want = store->all();
        const auto got = copy->all();
        ASSERT_EQ(got.size(), want.size());
        // Both lists come sorted by key, so entries can be compared by position.
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].first, want[i].first);
            EXPECT_TRUE(same(got[i].second, want[i].second)) << want[i].first;
        }
    }
    // The source keeps working after a backup.
    fileStore->setInt("coin", 121);
    EXPECT_EQ(fileStore->getInt("coin"), 121);

    LogCapture log;
    std::string error;
    writeFile(dir_ / "plain-file", "x");
    // A path below a plain file, where no backup can be created; the error has to name it.
    const std::string bad = (dir_ / "plain-file" / "backup.db").string();
    EXPECT_FALSE(fileStore->backupTo(bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    // A backup onto the store's own file is refused, and the value read next shows that the store
    // was not disturbed.
    EXPECT_FALSE(fileStore->backupTo(path_, &error));
    EXPECT_EQ(fileStore->getInt("coin"), 121);
}

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
    const char* old = getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    const std::string path = SettingsStore::defaultPath();
    // Restored before the checks, so a failure cannot leak the changed environment into other
    // tests. A variable that was not set is removed again, because unset and empty are different
    // states.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // Only the start and the file name are fixed here; the folders between them are left open.
    EXPECT_TRUE(path.starts_with(dir_.string() + "/")) << path;
    EXPECT_TRUE(path.ends_with("/settings.db")) << path;
}

}  // namespace
}  // namespace engine
