#pragma once
// The parental gate: a modal keypad that asks for three numbers written out as words in the
// current language (a child who cannot read them cannot pass). Three right digits in order
// unlock; three wrong ones close it. The same keypad recognises secret seven-key sequences.
//
// ParentalGuard is how scene data puts the gate in front of a grown-up action: a button calls
// its "Open" and the guard's `onUnlocked` actions run only after the right three numbers.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine

namespace Model {

using ParentalControlCallback = engine::Callback<>;

inline constexpr int SECRET_CODE_LENGTH = 7;

struct SecretAction {
    /// Each entry a key value + 1, as `pass` stores them.
    std::array<int, SECRET_CODE_LENGTH> secretCode{};
    ParentalControlCallback secretActionCallback;
};

class ParentalControl : public engine::Behaviour {
public:
    static constexpr const char* COLOR_CORRECT = "#FFD83A";
    static constexpr const char* COLOR_RESET = "#FFFFFF";
    static constexpr const char* KEY_CLICK_TAG = "key-click";

    std::vector<int> passBlockPanel;
    short indexNumberPass = 0;
    short blockPanelAttemps = 3;
    std::vector<int> pass;
    std::vector<SecretAction> secretActions;
    std::array<engine::Ref<engine::Text>, 3> modalLockPassTexts;
    engine::Ref<engine::AudioSource> audioSource;
    bool modalIsOpen = false;
    bool waitToSecretKey = false;
    ParentalControlCallback onUnlockControlCallback;
    ParentalControlCallback onCloseControlCallback;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    void awake() override;

    void openUnlockPanel();
    void updateQuestionBlockModal(const std::vector<int>& question);
    void pressKeyUnlockPanel(int key);
    /// The close button: tells the close callback; the button's own actions hide the panel.
    void closeUnlockPanel();
    void showSuccessPassBlockModal(int index);
    void addCompleteCallback(ParentalControlCallback cb) { onUnlockControlCallback = std::move(cb); }
    void addCloseCallback(ParentalControlCallback cb) { onCloseControlCallback = std::move(cb); }
    void addSecretAction(SecretAction action) { secretActions.push_back(std::move(action)); }
    /// Puts these three digits first in the candidates and shows them (QA scripts and tests; the
    /// game always asks a shuffled question).
    void setQuestion(int first, int second, int third);

private:
    void ensureCandidates();
    void setWordColor(int word, const char* hex);
    void playKeyClick();
};

/// Puts the gate in front of the actions in `onUnlocked` (scene data: a button calls "Open").
class ParentalGuard : public engine::Behaviour {
public:
    /// The gate to ask; empty means the first gate in the loaded scenes.
    engine::Ref<ParentalControl> gate;
    /// The grown-up action: runs only once the three numbers were entered.
    engine::ActionList onUnlocked;
    /// Runs when the gate closes without unlocking (three wrong keys or the close button).
    engine::ActionList onClosed;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    void Open();

private:
    void unlocked() { onUnlocked.invoke(); }
    void closed() { onClosed.invoke(); }
};

/// A hidden seven-key sequence wired in scene data: `secretCode` holds key values + 1.
class ParentalSecret : public engine::Behaviour {
public:
    engine::Ref<ParentalControl> gate;
    std::vector<int> secretCode;
    engine::ActionList onSecret;
    /// How often the sequence was completed (for QA scripts).
    int timesRun = 0;

    void start() override;

private:
    void run() {
        ++timesRun;
        onSecret.invoke();
    }
};

}  // namespace Model

namespace game {
void registerParentalGate(engine::TypeRegistry& registry);
/// The localisation and the parental gate, which reads its words from it.
void registerLocalisationAndGate(engine::TypeRegistry& registry);
}  // namespace game
