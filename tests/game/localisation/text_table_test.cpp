// The XML text table: blocks in order, ids taken whole, and every fault listed with its file,
// line and element while the readable part is kept. Also what `wobble validate` says of tables.
#include "game/localisation/text_table.hpp"

#include <gtest/gtest.h>

#include "game/localisation/table_check.hpp"
#include "localisation_fixture.hpp"

namespace {

TEST(TextTable, ReadsOneMapPerLanguageBlockInOrder) {
    const auto t = Model::parseTextTable(
        R"(<?xml version="1.0"?><languages>
             <language name="en"><a>A</a><x:b xmlns:x="urn:x">B</x:b><!-- c --><c></c></language>
             <language><a>Á</a></language></languages>)",
        "t.xml");
    EXPECT_TRUE(t.errors.empty());
    // Position alone decides a block's number: the first has a name attribute, the second has
    // none, and both are read alike.
    ASSERT_EQ(t.languages.size(), 2u);
    EXPECT_EQ(t.languages[0].at("a"), "A");
    EXPECT_EQ(t.languages[0].at("x:b"), "B");  // the element's whole name
    // An empty element is an entry with an empty text, which is not the same as a missing id: at()
    // would throw for that.
    EXPECT_EQ(t.languages[0].at("c"), "");
    EXPECT_EQ(t.languages[1].at("a"), "Á");
}

TEST(TextTable, FaultsNameTheFileLineAndElement) {
    // `error` has to appear within the first message listed, and `blocks` is how many language
    // maps are left after the fault.
    struct Case {
        const char* xml;
        const char* error;
        std::size_t blocks;
    };
    // The block counts show how much is kept. A mismatched tag in the second block still leaves 2,
    // and a wrong root name is reported but its block is read, giving 1. A child that is not
    // <language> is skipped, giving 0.
    const Case cases[] = {
        {"<languages>\n<language>\n<a>1</a>\n<a>2</a></language></languages>",
         "t.xml:4: <language> 0, <a>: duplicate text id; the first one is kept", 1},
        {"<languages><language><a>1</a></language>\n<language><a>2</b></language></languages>",
         "t.xml:2: malformed XML: Start-end tags mismatch in <languages>/<language> 1/<a>", 2},
        {"<texts><language><a>1</a></language></texts>", "t.xml:1: the root element is <texts>, expected <languages>", 1},
        {"<languages>\n<lang><a>1</a></lang></languages>", "t.xml:2: <lang> inside <languages>, expected <language>", 0},
        {"<languages><language><a>x<b/></a></language></languages>", "<a>: a text holds elements", 1},
        {"", "t.xml:1: malformed XML", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto t = Model::parseTextTable(c.xml, "t.xml");
        // ASSERT and not EXPECT, because front() on an empty list is undefined behaviour.
        ASSERT_FALSE(t.errors.empty());
        EXPECT_NE(t.errors.front().find(c.error), std::string::npos) << t.errors.front();
        EXPECT_EQ(t.languages.size(), c.blocks);
    }
    // The duplicate keeps the first text.
    EXPECT_EQ(Model::parseTextTable(cases[0].xml, "t.xml").languages[0].at("a"), "1");
}

// Needs only the scratch folder: the validator is handed that path directly, and no manager is
// started.
class TableCheck : public testing_support::LocalisationFixture {};

TEST_F(TableCheck, ReportsBrokenTablesMissingTranslationsAndUnknownLabelIds) {
    write("Game/multilanguage-text.xml",
          "<languages>\n<language><title>T</title><soon>s</soon></language>\n<language><title>T</title><title>U</title>"
          "</language>\n<language><title>T</title><soon>s</soon></language></languages>");
    // The group "numbers" exists but its list is empty, and that is still reported: having the
    // name alone is not enough.
    write("Game/multilanguage-strings.json", R"({"laguages": [{"stringsGroups": [{"nameID": "numbers", "strings": []}]}]})");
    write("Game/multilanguage-sounds.json", "{\"groupSounds\": 3}");
    // Label ids can stand in two places, in a component and in the "set" values of a child
    // template. "sign" is unknown and gets reported; "title" is in the table, so the override must
    // produce no message.
    write("templates/Sign.json",
          R"({"name": "Sign", "components": [{"type": "MultilanguageText", "nameID": "sign"}],
              "children": [{"template": "X", "set": {"#MultilanguageText": {"nameID": "title"}}}]})");
    const auto errors = game::validateLocalisationTables(dir_);
    auto has = [&](const std::string& text) {
        // Looks for a fragment in the whole list, so the test does not depend on the order of the
        // messages.
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Game/multilanguage-text.xml:3: <language> 1, <title>: duplicate text id"));
    EXPECT_TRUE(has("Game/multilanguage-text.xml: <language> 1 (Spanish) has no <soon>"));
    EXPECT_TRUE(has("templates/Sign.json: label id \"sign\" is not in the text table"));
    EXPECT_FALSE(has("label id \"title\""));
    EXPECT_TRUE(has("Game/multilanguage-strings.json: laguages[0]: the parental gate needs a group \"numbers\""));
    EXPECT_TRUE(has("Game/multilanguage-sounds.json: groupSounds: expected a list"));
}

TEST(GameTables, ShippedTablesAreClean) {
    Model::setLocalisationRoots({});
    // Compared with an empty list instead of calling empty(), so that a failure prints the
    // messages themselves.
    EXPECT_EQ(game::validateLocalisationTables(WOBBLE_DATA_DIR), std::vector<std::string>{});
}

}  // namespace
