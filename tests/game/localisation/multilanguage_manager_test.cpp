// Label texts: the language chosen once and stored, labels filled and refilled, line breaks,
// and the fall-backs that keep a missing text or a bad stored language from breaking a label.
#include "game/localisation/multilanguage_manager.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/world_text.hpp"
#include "localisation_fixture.hpp"

namespace {

using Model::MultilanguageManager;
using Model::MultilanguageText;

// The table is written in the constructor but not loaded, so a test can still replace or remove it
// before it calls init().
class MultilanguageManagerTest : public testing_support::LocalisationFixture {
protected:
    MultilanguageManagerTest() { write("Game/multilanguage-text.xml", testing_support::kThreeLanguageTable); }

    /// A world-text label with the id; it registers when it first runs.
    engine::WorldText* label(const std::string& id, bool ui = false) {
        engine::GameObject* g = world().createObject("Label " + id);
        engine::TextDisplay* shown = nullptr;
        engine::WorldText* wt = nullptr;
        if (ui) {
            shown = g->addComponent<engine::Text>();
        } else {
            wt = g->addComponent<engine::WorldText>();
            shown = wt;
        }
        (void)shown;
        g->addComponent<MultilanguageText>()->nameID = id;
        return wt;
    }
    std::string shown(const std::string& id) {
        for (auto* t : world().findObjectsOfType<MultilanguageText>(true))
            if (t->nameID == id) return t->shownText();
        return "<none>";
    }
};

TEST_F(MultilanguageManagerTest, FirstRunTakesTheDeviceLanguageOnceAndStoresIt) {
    struct Case {
        std::vector<int> langs;
        const char* device;
        int expected;
    };
    // The same device language can give different results: "pt" is 0 with the default list, which
    // lacks it, and 2 with the game's list. "fr" falls to 0 as well, and "ES" shows that letter
    // case does not matter.
    const Case cases[] = {
        {MultilanguageManager::DEFAULT_LANGS, "es", 1}, {MultilanguageManager::DEFAULT_LANGS, "en", 0},
        {MultilanguageManager::DEFAULT_LANGS, "fr", 0}, {MultilanguageManager::DEFAULT_LANGS, "pt", 0},
        {MultilanguageManager::GAME_LANGS, "pt", 2},    {MultilanguageManager::GAME_LANGS, "ES", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Both resets are needed in each round: without the first, Init would do nothing, and
        // without the second the language stored by the round before would win over the device.
        resetStatics();
        world().settings().deleteAll();
        device_->language = c.device;
        EXPECT_EQ(init(c.langs).LANG, c.expected);
        // The default of -1 separates a stored 0, which is English, from nothing stored at all.
        EXPECT_EQ(world().settings().getInt(MultilanguageManager::LANG_KEY, -1), c.expected);
    }
}

TEST_F(MultilanguageManagerTest, StoredLanguageWinsOverTheDevice) {
    // 0 is a real choice here and must not be read as "nothing stored yet", or the device's
    // Spanish would replace it.
    world().settings().setInt(MultilanguageManager::LANG_KEY, 0);
    device_->language = "es";
    EXPECT_EQ(init().LANG, 0);
}

TEST_F(MultilanguageManagerTest, LabelsFillOnStartAndAllRefillOnChangeLanguage) {
    auto& manager = init();
    // One world label and one UI label share an id, so a refill has to reach both kinds of
    // display.
    label("title");
    label("title", /*ui=*/true);
    frames(1);
    for (auto* t : world().findObjectsOfType<MultilanguageText>()) EXPECT_EQ(t->shownText(), "Fridge");

    // No frame runs between the change and the check: changeLanguage refills the registered labels
    // before it returns.
    manager.changeLanguage(2);
    for (auto* t : world().findObjectsOfType<MultilanguageText>()) EXPECT_EQ(t->shownText(), "Geladeira");
    EXPECT_EQ(world().settings().getInt(MultilanguageManager::LANG_KEY), 2);

    // A destroyed label leaves the list; the next change touches only the live one.
    world().destroy(&world().findObjectsOfType<MultilanguageText>().front()->gameObject());
    frames(1);
    EXPECT_EQ(manager.multilanguageTexts.size(), 1u);
    manager.changeLanguage(1);
    EXPECT_EQ(shown("title"), "Nevera");
}

TEST_F(MultilanguageManagerTest, BackslashNShowsAsALineBreak) {
    init();
    engine::WorldText* text = label("two");
    frames(1);
    EXPECT_EQ(text->text(), "Ask a grown-up.\nTap:");
    EXPECT_EQ(text->lineCount(), 2);
    // Each backslash and n in the input becomes one line break, and two in a row keep the empty
    // line between them.
    EXPECT_EQ(Model::expandLineBreaks("a\\nb\\n\\nc"), "a\nb\n\nc");
}

TEST_F(MultilanguageManagerTest, MissingTextFallsBackToEnglishThenToTheIdWithOneLogLine) {
    // The capture starts before init() so that lines logged while the manager loads are caught
    // too.
    engine::LogCapture log;
    auto& manager = init();
    manager.changeLanguage(1);
    EXPECT_EQ(manager.getText("only_en"), "Only English");
    EXPECT_EQ(manager.getText("only_en"), "Only English");
    // Two lookups leave one line: a label refilled again and again does not flood the log with the
    // same missing id.
    EXPECT_EQ(log.count("text id \"only_en\" is missing in language 1"), 1);
    EXPECT_EQ(manager.getText("nowhere"), "nowhere");
    EXPECT_TRUE(log.contains("text id \"nowhere\" is missing in language 1; showing the id"));
}

TEST_F(MultilanguageManagerTest, StoredLanguageOutsideTheTableReadsAsEnglish) {
    engine::LogCapture log;
    // The table has blocks 0 to 2, so 7 can come only from settings that do not match it.
    world().settings().setInt(MultilanguageManager::LANG_KEY, 7);
    auto& manager = init();
    EXPECT_EQ(manager.LANG, 0);
    EXPECT_EQ(manager.getText("title"), "Fridge");
    EXPECT_TRUE(log.contains("stored language 7 is not in the text table"));
    // A change to a language the table lacks is refused, and nothing is stored.
    manager.changeLanguage(3);
    EXPECT_EQ(manager.LANG, 0);
    EXPECT_EQ(world().settings().getInt(MultilanguageManager::LANG_KEY), 7);
}

TEST_F(MultilanguageManagerTest, BrokenTableStillStartsWithWhatItCouldRead) {
    engine::LogCapture log;
    write("Game/multilanguage-text.xml",
          "<languages>\n<language><title>Fridge</title><title>Again</title></language>\n<language><title>Nev");
    auto& manager = init();
    EXPECT_EQ(manager.getText("title"), "Fridge");
    EXPECT_TRUE(log.contains("Game/multilanguage-text.xml:2: <language> 0, <title>: duplicate text id"));
    EXPECT_TRUE(log.contains("malformed XML"));
}

TEST_F(MultilanguageManagerTest, ModelTableIsTheFallBackAndNoTableShowsIds) {
    // The Game table has to go first, since the Model table is read only in its absence.
    std::filesystem::remove(dir_ / "Game/multilanguage-text.xml");
    write("Model/multilanguage-text.xml", "<languages><language><title>Model fridge</title></language></languages>");
    EXPECT_EQ(init().getText("title"), "Model fridge");

    // Without this reset the second init() would return the manager that already holds the Model
    // table.
    resetStatics();
    std::filesystem::remove(dir_ / "Model/multilanguage-text.xml");
    engine::LogCapture log;
    EXPECT_EQ(init().getText("title"), "title");
    EXPECT_TRUE(log.contains("missing resource: Game/multilanguage-text and Model/multilanguage-text"));
}

TEST_F(MultilanguageManagerTest, OneManagerPerRunAndALaterCopyIsDestroyed) {
    auto& first = init();
    EXPECT_EQ(first.gameObject().name(), "[MultilanguageText]");
    // The empty list would change the choice of language if it were used; the call must have no
    // effect.
    MultilanguageManager::Init({});  // once per run
    engine::GameObject* later = world().createObject("Later");
    // Added by hand, past the guard in Init. After one frame the copy is gone and the first
    // manager still answers for labels.
    later->addComponent<MultilanguageManager>();
    frames(1);
    EXPECT_EQ(MultilanguageManager::instance.get(), &first);
    EXPECT_EQ(world().findObjectsOfType<MultilanguageManager>().size(), 1u);
    label("title");
    frames(1);
    EXPECT_EQ(shown("title"), "Fridge");
}

TEST_F(MultilanguageManagerTest, ManagerPlacedInASceneLoadsItsTableToo) {
    world().createObject("Placed")->addComponent<MultilanguageManager>();
    // Neither Init nor a frame has run: adding the component is enough to set the instance and
    // load the table.
    ASSERT_TRUE(MultilanguageManager::instance);
    EXPECT_EQ(MultilanguageManager::instance->getText("title"), "Fridge");
}

TEST_F(MultilanguageManagerTest, LabelWithoutAManagerStartsOne) {
    label("title");
    // The label is alone in the world. Within one frame it starts a manager and gets its text from
    // it.
    frames(1);
    EXPECT_EQ(shown("title"), "Fridge");
}

}  // namespace
