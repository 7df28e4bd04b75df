// The parental gate: three right digits in order unlock, a wrong one restarts the entry, three
// wrong ones close, secret sequences, the word colours and the words in the current language.
#include "game/parental/parental_control.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"
#include "../localisation/localisation_fixture.hpp"

namespace {

using Model::ParentalControl;

// The fixture wires one gate to three words and counts its unlock and close callbacks, so a test
// can tell how an entry ended.
class ParentalControlTest : public testing_support::LocalisationFixture {
protected:
    ParentalControlTest() {
        // Both language files have to be in place before init() sets up the manager.
        write("Game/multilanguage-text.xml", testing_support::kThreeLanguageTable);
        write("Game/multilanguage-strings.json", R"({"laguages": [
            {"stringsGroups": [{"nameID": "numbers", "strings": ["zero","one","two","three","four","five","six","seven","eight","nine"]}]},
            {"stringsGroups": [{"nameID": "numbers", "strings": ["cero","uno","dos","tres","cuatro","cinco","seis","siete","ocho","nueve"]}]}]})");
        manager = &init();
        engine::GameObject* root = world().createObject("Gate");
        // The audio source sits on the root, which stays active when the gate closes its panel.
        source = root->addComponent<engine::AudioSource>();
        panel = world().createObject("Panel", &root->transform());
        // The panel is inactive while the gate receives its words, source and callbacks;
        // openUnlockPanel() switches it on.
        panel->setActive(false);
        gate = panel->addComponent<ParentalControl>();
        for (int i = 0; i < 3; ++i) {
            words[i] = world().createObject("Word" + std::to_string(i), &panel->transform())->addComponent<engine::Text>();
            gate->modalLockPassTexts[static_cast<std::size_t>(i)] = words[i];
        }
        gate->audioSource = source;
        gate->addCompleteCallback(Model::ParentalControlCallback([this] { ++unlocked; }));
        gate->addCloseCallback(Model::ParentalControlCallback([this] { ++closed; }));
    }
    // Opening shuffles a new question, so the fixed digits 4, 0, 7 must be set afterwards or they
    // would be replaced.
    void open407() {
        gate->openUnlockPanel();
        gate->setQuestion(4, 0, 7);
    }
    void press(std::initializer_list<int> keys) {
        for (int k : keys) gate->pressKeyUnlockPanel(k);
    }
    // Blue alone decides, because yellow has almost none of it.
    bool yellow(int i) const { return words[i]->color.b < 0.5f; }

    Model::MultilanguageManager* manager = nullptr;
    engine::GameObject* panel = nullptr;
    engine::AudioSource* source = nullptr;
    ParentalControl* gate = nullptr;
    engine::Text* words[3] = {};
    int unlocked = 0, closed = 0;
};

TEST_F(ParentalControlTest, OpeningAsksThreeShuffledWordsWithThreeAttempts) {
    gate->openUnlockPanel();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(gate->modalIsOpen);
    EXPECT_EQ(gate->blockPanelAttemps, 3);
    // The digits come in random order, so a sorted copy is compared and the gate's own order stays
    // untouched.
    auto sorted = gate->passBlockPanel;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));  // 9 is never asked
    gate->setQuestion(4, 0, 7);
    // The first two words carry a comma and the last does not, so the three read as a list.
    EXPECT_EQ(words[0]->text(), "four,");
    EXPECT_EQ(words[1]->text(), "zero,");
    EXPECT_EQ(words[2]->text(), "seven");
    manager->changeLanguage(1);
    // The question is set again after the language change, and its words then come from the second
    // group of strings.
    gate->openUnlockPanel();
    gate->setQuestion(4, 0, 7);
    EXPECT_EQ(words[0]->text(), "cuatro,");
}

TEST_F(ParentalControlTest, RightDigitsInOrderUnlockAndColourTheirWords) {
    open407();
    press({4});
    EXPECT_TRUE(yellow(0));
    EXPECT_FALSE(yellow(1));
    EXPECT_FALSE(yellow(2));
    press({0, 7});
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(gate->modalIsOpen);
    // The gate stores each digit plus one, so 4, 0, 7 become 5, 1, 8. Secret codes use the same
    // offset.
    EXPECT_EQ(gate->pass, (std::vector<int>{5, 1, 8}));
    // A press that still arrives after the gate unlocked does not unlock it again.
    press({8});
    EXPECT_EQ(unlocked, 1);
}

TEST_F(ParentalControlTest, WrongDigitRestartsTheEntryAndThreeWrongOnesClose) {
    open407();
    // 4 is right, but 1 comes where 0 is expected: the entry goes back to the first digit, one of
    // three attempts is spent and the first word loses its colour.
    press({4, 1});
    EXPECT_EQ(gate->indexNumberPass, 0);
    EXPECT_EQ(gate->blockPanelAttemps, 2);
    EXPECT_FALSE(yellow(0));
    press({4, 0});  // the same question: the entry starts again
    EXPECT_TRUE(yellow(1));
    // Right digits do not restore attempts: this 9 is the second mistake and leaves one, and the
    // next 9 closes the gate.
    press({9});
    EXPECT_TRUE(panel->activeSelf());
    press({9});
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(unlocked, 0);
    EXPECT_FALSE(gate->modalIsOpen);
}

TEST_F(ParentalControlTest, SecretSequenceKeepsTheGateOpenAndRunsOnTheSeventhKey) {
    int other = 0, secret = 0;
    Model::SecretAction a;
    a.secretCode = {2, 3, 4, 6, 7, 9, 10};  // keys 1 2 3 5 6 8 9, none of them asked
    a.secretActionCallback = Model::ParentalControlCallback([&] { ++secret; });
    Model::SecretAction b;
    b.secretCode = {2, 3, 9, 9, 9, 9, 9};
    b.secretActionCallback = Model::ParentalControlCallback([&] { ++other; });
    // This sequence shares its first two keys with the other and drops out at the third, so
    // agreeing at the start must not be enough to run it.
    gate->addSecretAction(b);
    gate->addSecretAction(a);
    open407();
    press({1, 2, 3, 5, 6});  // five wrong digits: the panel stays while a sequence agrees
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(gate->waitToSecretKey);
    press({8});
    EXPECT_EQ(secret, 0);
    press({9});
    EXPECT_EQ(secret, 1);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(gate->waitToSecretKey);
    // The seventh key was a wrong digit too, and with no sequence left in progress the used-up
    // attempts close the gate right after the secret ran; nothing unlocked.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(unlocked, 0);
}

// Six wrong digits use up more than the three attempts, yet the agreeing sequence holds the panel
// open. The seventh key completes it and is also the right first digit, so no mistake is left to
// close the gate.
TEST_F(ParentalControlTest, SecretSequenceEndingOnTheAnswerLeavesTheGateOpen) {
    int secret = 0;
    Model::SecretAction a;
    a.secretCode = {2, 3, 2, 3, 2, 3, 5};  // keys 1 2 1 2 1 2 4
    a.secretActionCallback = Model::ParentalControlCallback([&] { ++secret; });
    gate->addSecretAction(a);
    open407();
    press({1, 2, 1, 2, 1, 2, 4});
    EXPECT_EQ(secret, 1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(gate->indexNumberPass, 1);  // the last key was the first digit of the answer
}

TEST_F(ParentalControlTest, SequenceThatStopsAgreeingLetsTheAttemptsClose) {
    Model::SecretAction a;
    a.secretCode = {2, 2, 2, 2, 2, 2, 2};
    gate->addSecretAction(a);
    open407();
    // The third key both breaks the sequence and uses the last attempt, so the gate closes on that
    // same press.
    press({1, 1, 3});  // agrees twice, then not
    EXPECT_FALSE(gate->waitToSecretKey);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(closed, 1);
}

TEST_F(ParentalControlTest, EveryKeyClicksAndTheCloseButtonTellsTheCloseCallback) {
    open407();
    frames(1);
    press({4});
    // A source without a clip is accepted too, so this does not depend on a sound file being
    // loaded.
    EXPECT_TRUE(source->isPlaying() || source->clip() == nullptr);
    EXPECT_EQ(world().counters().get("sound:key-click"), 1);
    press({0, 7});
    // The key that unlocks the gate clicks as well, which makes three in all.
    EXPECT_EQ(world().counters().get("sound:key-click"), 3);

    gate->openUnlockPanel();
    gate->closeUnlockPanel();
    // The count is 1 because the earlier unlock did not report a close.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(gate->modalIsOpen);
}

TEST_F(ParentalControlTest, GuardRunsItsActionOnlyAfterTheNumbers) {
    engine::GameObject* button = world().createObject("Button");
    auto* guard = button->addComponent<Model::ParentalGuard>();
    guard->gate = gate;
    int opened = 0, gaveUp = 0;
    guard->onUnlocked.addListener(engine::Callback<>([&] { ++opened; }));
    guard->onClosed.addListener(engine::Callback<>([&] { ++gaveUp; }));
    guard->Open();
    // The question is fixed after each Open(), since opening the gate asks a new one.
    gate->setQuestion(1, 2, 3);
    // 1 and 2 are right, then 4, 5 and 6 are three mistakes, so the gate closes and only onClosed
    // runs.
    press({1, 2, 4, 5, 6});
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(gaveUp, 1);
    guard->Open();
    gate->setQuestion(1, 2, 3);
    press({1, 2, 3});
    // Exactly one run shows that the abandoned first opening left nothing behind that would fire
    // the action a second time.
    EXPECT_EQ(opened, 1);
}

}  // namespace
