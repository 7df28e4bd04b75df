// Replacing a file whole: the pieces land in order, and a failed write leaves the old file and
// no temporary behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/base/files.hpp"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::span<const std::byte> bytesOf(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }

TEST(ReplaceFile, WritesThePiecesInOrderOverTheOldFileAndFailsCleanly) {
    const fs::path dir = fs::temp_directory_path() / ("wobble_files_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "out.bin";
    const std::string head = "head:", empty, body = "body";
    ASSERT_TRUE(engine::replaceFile(file, {bytesOf("old")}));
    ASSERT_TRUE(engine::replaceFile(file, {bytesOf(head), bytesOf(empty), bytesOf(body)}));
    EXPECT_EQ(readAll(file), "head:body");
    EXPECT_FALSE(fs::exists(dir / "out.bin.tmp"));

    // A folder in the temporary's place: the write cannot start, and the file stays as it was.
    fs::create_directories(dir / "blocked.bin.tmp");
    const fs::path blocked = dir / "blocked.bin";
    std::ofstream(blocked) << "kept";
    EXPECT_FALSE(engine::replaceFile(blocked, {bytesOf(body)}));
    EXPECT_EQ(readAll(blocked), "kept");
    EXPECT_TRUE(fs::is_directory(dir / "blocked.bin.tmp"));  // not ours to remove

    // No folder to write in.
    EXPECT_FALSE(engine::replaceFile(dir / "missing" / "x.bin", {bytesOf(body)}));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    fs::remove_all(dir);
}

}  // namespace
