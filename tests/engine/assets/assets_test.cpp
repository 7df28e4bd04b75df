/*
 * Checks how resource names are turned into files under an ordered list of root folders. A path is
 * first tested for staying inside the roots, then tried root by root, as given or with added
 * extensions, and the first match wins. The fixture puts two roots in a temporary folder and
 * captures the log, because how many lines a lookup writes is part of what is tested.
 */
#include "engine/assets/assets.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/assets/temp_dir.hpp"

namespace {

using engine::Assets;
using wobble_test::TempDir;

TEST(AssetsPaths, OnlyRelativePathsThatStayInsideAreSafe) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Two dots count only as a whole path segment, so "a..b" and "..hidden" pass. "Game/.." is
    // refused although it would only lead back to the root. Backslashes and drive letters are
    // judged the same way whatever the platform.
    const Case cases[] = {
        {"Game/multilanguage-text", true},
        {"Game/./texts.xml", true},
        {"art/..hidden", true},
        {"a..b/c", true},
        {"", false},
        {"..", false},
        {"../secret", false},
        {"Game/../../etc/passwd", false},
        {"Game/..", false},
        {"Game\\..\\..\\x", false},
        {"/etc/passwd", false},
        {"\\\\server\\share", false},
        {"C:/Windows", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Assets::isSafePath(c.path), c.safe) << c.path;
}

// Members are built in the order they are declared: the folder must exist before the root paths
// are taken from it, and the paths before the Assets that receives them.
class AssetsTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path first = dir.path() / "first";
    std::filesystem::path second = dir.path() / "second";
    Assets assets{{first, second}};
    engine::LogCapture logs;
};

TEST_F(AssetsTest, ReadTextTriesThePathThenTheTextExtensions) {
    dir.write("second/Game/table.xml", "<xml/>");
    dir.write("second/Game/strings.json", "{}");
    dir.write("second/notes.txt", "hi");
    dir.write("second/Game/exact", "as given");

    EXPECT_EQ(assets.readText("Game/table"), "<xml/>");
    EXPECT_EQ(assets.readText("Game/table.xml"), "<xml/>");
    EXPECT_EQ(assets.readText("Game/strings"), "{}");
    EXPECT_EQ(assets.readText("notes"), "hi");
    EXPECT_EQ(assets.readText("Game/exact"), "as given");
    // Trying one extension after another must stay silent when one of them succeeds.
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(AssetsTest, EarlierRootsWin) {
    dir.write("first/Game/table.xml", "override");
    dir.write("second/Game/table.xml", "base");
    EXPECT_EQ(assets.readText("Game/table"), "override");
    // The result is the full path including its root, which shows which of the two files was
    // chosen.
    EXPECT_EQ(assets.resolvePath("Game/table.xml"), first / "Game/table.xml");
}

TEST_F(AssetsTest, MissingResourceLogsOneLineNamingIt) {
    EXPECT_EQ(assets.readText("Game/nothing-here"), std::nullopt);
    // One line for the whole lookup, not one for each root and extension tried.
    EXPECT_EQ(logs.count("Game/nothing-here"), 1);
}

TEST_F(AssetsTest, PathsThatClimbOutAreRefusedEvenWhenTheFileExists) {
    // The file lies right beside the two roots, so "../outside.txt" would really reach it. A null
    // result therefore comes from the refusal and not from a missing file. "../outside" checks
    // that added extensions open no way round it.
    dir.write("outside.txt", "secret");
    dir.write("second/inside.txt", "fine");
    for (const char* path : {"../outside.txt", "../outside", "Game/../../outside.txt"}) {
        logs.clear();
        EXPECT_EQ(assets.readText(path), std::nullopt) << path;
        EXPECT_EQ(assets.readBytes(path), std::nullopt) << path;
        EXPECT_FALSE(assets.exists(path)) << path;
        EXPECT_TRUE(logs.contains("refused resource path")) << path;
    }
    const std::string absolute = (dir.path() / "outside.txt").string();
    EXPECT_EQ(assets.readText(absolute), std::nullopt);
    // An ordinary name still works after the refusals.
    EXPECT_EQ(assets.readText("inside"), "fine");
}

TEST_F(AssetsTest, ReadTextFirstPrefersGameOverModel) {
    dir.write("second/Model/multilanguage-text.xml", "model");
    EXPECT_EQ(assets.readTextFirst({"Game/multilanguage-text", "Model/multilanguage-text"}), "model");
    EXPECT_TRUE(logs.lines().empty()) << "falling back to Model/ is normal, not worth a log line";

    // Written after the first lookup already fell back to Model/, so the second call must look at
    // the disk again and not repeat its earlier answer.
    dir.write("second/Game/multilanguage-text.xml", "game");
    EXPECT_EQ(assets.readTextFirst({"Game/multilanguage-text", "Model/multilanguage-text"}), "game");
}

TEST_F(AssetsTest, ReadTextFirstWithNeitherLogsBothNamesOnce) {
    EXPECT_EQ(assets.readTextFirst({"Game/multilanguage-strings", "Model/multilanguage-strings"}), std::nullopt);
    // The names are tried as a group, so a miss gives one line that holds both and not one line
    // for each.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("Game/multilanguage-strings"));
    EXPECT_TRUE(logs.contains("Model/multilanguage-strings"));
}

TEST_F(AssetsTest, ResolvePathTriesTheGivenExtensions) {
    dir.write("second/Game/MultilangSounds/ENG/hello.wav", "RIFF");
    // The caller's list is used here because a sound is looked up by a name without its extension.
    // readBytes() below is given the full file name.
    constexpr std::string_view wav[] = {".wav"};
    EXPECT_EQ(assets.resolvePath("Game/MultilangSounds/ENG/hello", wav), second / "Game/MultilangSounds/ENG/hello.wav");
    EXPECT_EQ(assets.readBytes("Game/MultilangSounds/ENG/hello.wav"), (std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
}

// The order matters because earlier roots win: a cooked file hides one of the same name in the
// data folder.
TEST(AssetsDefaults, SearchTheCookedThenTheDataFolder) {
    Assets assets;
    ASSERT_EQ(assets.roots().size(), 2u);
    EXPECT_EQ(assets.roots()[0], std::filesystem::path(WOBBLE_COOKED_DIR));
    EXPECT_EQ(assets.roots()[1], std::filesystem::path(WOBBLE_DATA_DIR));
}

}  // namespace
