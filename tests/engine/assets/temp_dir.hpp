/*
 * Gives a test a folder of its own in the system's temporary directory, made on construction and
 * deleted with everything in it on destruction.
 */
#pragma once
// A scratch folder for one test, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace wobble_test {

class TempDir {
public:
    TempDir() {
        // Shared by all instances: the process id separates test processes, the counter the
        // folders within one.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("wobble-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id may have left its folder behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form does not throw on a failed removal, which would end the program from
        // a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would name the same folder, and whichever went first would delete it for both.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    /// Writes a file below the folder, creating its parent folders.
    std::filesystem::path write(std::string_view relative, std::string_view text) const {
        std::filesystem::path file = path_ / std::filesystem::path(std::string(relative));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace wobble_test
