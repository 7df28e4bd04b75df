// The command line, run as a separate process: options that would put the player's data at risk
// are refused with exit code 2 and a message, and a second game on one settings file is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

pid_t start(const std::vector<std::string>& args) {
    std::vector<std::string> all{WOBBLE_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, WOBBLE_BIN, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(CommandLine, UnusableSettingsPathsAreRefused) {
    const fs::path dir = fs::temp_directory_path();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"empty path (it used to mean the player's own store)", {"--settings", "", "--headless", "--frames", "1"}},
        {"a folder", {"--settings", dir.string(), "--headless", "--frames", "1"}},
        {"empty path for a script", {"--settings", "", "--script", "/dev/null"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exitCode(start(c.args)), 2);
    }
}

TEST(CommandLine, ASecondGameOnOneSettingsFileExitsWithCode2) {
    char templ[] = "/tmp/wobble-cli-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string settings = std::string(templ) + "/settings.db";
    // The first runs long enough for the second to meet it.
    const pid_t first = start({"--settings", settings, "--headless", "--scene", "Home", "--frames", "100000000"});
    ASSERT_GT(first, 0);
    for (int i = 0; i < 200 && !fs::exists(settings); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(exitCode(start({"--settings", settings, "--headless", "--scene", "Home", "--frames", "1"})), 2);
    kill(first, SIGKILL);
    exitCode(first);
    // Killed, it no longer holds the file.
    EXPECT_EQ(exitCode(start({"--settings", settings, "--headless", "--scene", "Home", "--frames", "1"})), 0);
    fs::remove_all(templ);
}

}  // namespace
