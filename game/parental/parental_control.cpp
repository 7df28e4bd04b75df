/*
 * Runs a keypad gate whose question is the first three entries of a shuffled digit list, and lets
 * scene objects hang actions on it. Opening resets the typed keys, the matched count and the
 * attempts. Each press is then checked twice, first against the registered secret codes and then
 * against the question. The third right digit, or running out of attempts, calls a stored callback
 * and hides the panel. A guard stores its callbacks just before it opens the gate, while a secret
 * registers once at start.
 */
#include "game/parental/parental_control.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"
#include "game/interaction/tools.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/localisation/multilanguage_strings.hpp"

namespace Model {

void ParentalControl::awake() {
    ensureCandidates();
    if (!audioSource) audioSource = gameObject().getComponent<engine::AudioSource>();
}

void ParentalControl::ensureCandidates() {
    // Filled only when empty, so a list set from scene data is kept.
    if (passBlockPanel.empty()) passBlockPanel = Helpers::Tools::GenerateConsecutiveNumbers(0, 9);
}

void ParentalControl::openUnlockPanel() {
    gameObject().setActive(true);  // wakes the panel the first time, which makes the candidates
    ensureCandidates();
    modalIsOpen = true;
    // After the shuffle the first three entries are the question, in the order the keys must be
    // pressed, so the words are written after this step.
    Helpers::Tools::ShuffleNumbers(passBlockPanel);
    updateQuestionBlockModal(passBlockPanel);
    indexNumberPass = 0;
    blockPanelAttemps = 3;
    showSuccessPassBlockModal(0);
    pass.clear();
    // Each opening allows a secret again; the first key that fits no code turns this off until the
    // next opening.
    waitToSecretKey = true;
}

void ParentalControl::updateQuestionBlockModal(const std::vector<int>& question) {
    MultilanguageStrings::Init();
    for (int i = 0; i < 3; ++i) {
        engine::Text* word = modalLockPassTexts[static_cast<std::size_t>(i)].get();
        if (!word) continue;
        std::string text = i < static_cast<int>(question.size())
                               ? MultilanguageStrings::instance->getText("numbers", question[static_cast<std::size_t>(i)])
                               : std::string();
        word->setText(text + (i < 2 ? "," : ""));
    }
}

void ParentalControl::pressKeyUnlockPanel(int key) {
    // A press that reaches a gate which is not open (a queued tap after it unlocked) must not
    // unlock it a second time.
    if (!modalIsOpen) return;
    // Rejected before anything is stored, so a bad key costs no attempt and does not disturb a
    // secret.
    if (key < 0 || key > 9) {
        engine::log::warning("parental gate: no key ", key);
        return;
    }
    // Stored as key + 1, the form the secret codes use: key 0 becomes 1 and key 9 becomes 10.
    pass.push_back(key + 1);

    if (waitToSecretKey) {
        waitToSecretKey = false;
        // Compares all keys typed since opening with the start of each code. If a code begins 3,
        // 1, 4, the keys 2 and 0 are stored as 3 and 1 and keep the wait alive; key 5 next is
        // stored as 6 and ends it unless another code fits. The first code that agrees decides,
        // and later ones are not looked at for that key.
        for (const SecretAction& action : secretActions) {
            bool agrees = pass.size() <= action.secretCode.size();
            for (std::size_t i = 0; agrees && i < pass.size(); ++i) agrees = action.secretCode[i] == pass[i];
            if (!agrees) continue;
            waitToSecretKey = true;
            if (pass.size() == static_cast<std::size_t>(SECRET_CODE_LENGTH)) {
                // A full code ends the wait, but the same key still goes through the question
                // check below.
                waitToSecretKey = false;
                const ParentalControlCallback callback = action.secretActionCallback;  // it may add actions
                callback();
            }
            break;
        }
    }

    if (indexNumberPass < 3 && indexNumberPass < static_cast<short>(passBlockPanel.size()) &&
        key == passBlockPanel[static_cast<std::size_t>(indexNumberPass)]) {
        ++indexNumberPass;
        showSuccessPassBlockModal(indexNumberPass);
        if (indexNumberPass >= 3) {
            // Called through a copy, so a callback that stores a new one in this field does not
            // replace the one running.
            const ParentalControlCallback callback = onUnlockControlCallback;
            callback();
            gameObject().setActive(false);
            modalIsOpen = false;
            waitToSecretKey = false;
        }
    } else {
        // A wrong key also discards the digits already matched: for the question 4, 7, 2, the keys
        // 4, 7, 5 cost one attempt and the next key must be 4 again.
        indexNumberPass = 0;
        showSuccessPassBlockModal(0);
        --blockPanelAttemps;
        // Zero attempts do not close the panel while the keys still follow a secret code, since
        // typing one usually means several wrong digits. The count can drop below zero meanwhile,
        // hence <= and not ==.
        if (blockPanelAttemps <= 0 && !waitToSecretKey) {
            gameObject().setActive(false);
            const ParentalControlCallback callback = onCloseControlCallback;
            callback();
            modalIsOpen = false;
        }
    }
    playKeyClick();
}

void ParentalControl::setQuestion(int first, int second, int third) {
    ensureCandidates();
    const int wanted[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        // Searching from place i leaves the digits already placed alone. With candidates 0 to 9 in
        // order, the question 5, 0, 7 first swaps 5 with 0, then brings 0 back from place 5 to
        // place 1, then swaps 7 with 2.
        const auto it = std::find(passBlockPanel.begin() + i, passBlockPanel.end(), wanted[i]);
        if (it == passBlockPanel.end()) {
            engine::log::warning("parental gate: ", wanted[i], " is not a candidate digit");
            return;
        }
        std::iter_swap(passBlockPanel.begin() + i, it);
    }
    updateQuestionBlockModal(passBlockPanel);
}

void ParentalControl::closeUnlockPanel() {
    const ParentalControlCallback callback = onCloseControlCallback;
    callback();
    modalIsOpen = false;
}

void ParentalControl::showSuccessPassBlockModal(int index) {
    // The index is the number of digits matched so far: 0 resets all three words, and 2 colours
    // the second word, the first having been coloured by the previous right key.
    if (index <= 0) {
        for (int i = 0; i < 3; ++i) setWordColor(i, COLOR_RESET);
    } else if (index <= 3) {
        setWordColor(index - 1, COLOR_CORRECT);
    }
}

void ParentalControl::setWordColor(int word, const char* hex) {
    if (engine::Text* t = modalLockPassTexts[static_cast<std::size_t>(word)].get()) t->color = Helpers::Tools::hexToColor(hex);
}

void ParentalControl::playKeyClick() {
    // Counted before the source is looked up, so a press counts even when no audio source is set.
    world().counters().count(std::string("sound:") + KEY_CLICK_TAG);
    if (auto* source = audioSource.get()) source->playOneShot(source->clip());
}

// ------------------------------------------------------------------ scene-data helpers

void ParentalGuard::Open() {
    ParentalControl* g = gate.get();
    // The gate deactivates its object when it closes, so the search has to include inactive ones.
    if (!g) g = world().findObjectOfType<ParentalControl>(/*includeInactive=*/true);
    if (!g) {
        // Without a gate the grown-up action stays closed.
        engine::log::warning("parental guard on ", gameObject().name(), ": no parental gate in the scene");
        return;
    }
    // Both callbacks are replaced at each opening, so a gate shared by several guards answers the
    // one that opened it last.
    g->addCompleteCallback(bind(&ParentalGuard::unlocked));
    g->addCloseCallback(bind(&ParentalGuard::closed));
    g->openUnlockPanel();
}

void ParentalSecret::start() {
    ParentalControl* g = gate.get();
    if (!g) g = world().findObjectOfType<ParentalControl>(true);
    if (!g) return;
    // The copy below fills a fixed array, so a code of another length must be turned away first.
    if (secretCode.size() != static_cast<std::size_t>(SECRET_CODE_LENGTH)) {
        engine::log::warning("parental secret on ", gameObject().name(), ": a code has ", SECRET_CODE_LENGTH,
                             " keys, this one ", secretCode.size());
        return;
    }
    SecretAction action;
    std::copy(secretCode.begin(), secretCode.end(), action.secretCode.begin());
    action.secretActionCallback = bind(&ParentalSecret::run);
    g->addSecretAction(std::move(action));
}

}  // namespace Model

namespace game {

void registerParentalGate(engine::TypeRegistry& registry) {
    using P = Model::ParentalControl;
    // The two short counters are exposed as int properties and cast back on writing.
    registry.add<P>("ParentalControl")
        .field("passBlockPanel", &P::passBlockPanel)
        .property<int>("indexNumberPass", [](const P& p) { return p.indexNumberPass; },
                       [](P& p, int v) { p.indexNumberPass = static_cast<short>(v); })
        .property<int>("blockPanelAttemps", [](const P& p) { return p.blockPanelAttemps; },
                       [](P& p, int v) { p.blockPanelAttemps = static_cast<short>(v); })
        .field("pass", &P::pass)
        .field("modalLockPassTexts", &P::modalLockPassTexts)
        .field("audioSource", &P::audioSource)
        .field("modalIsOpen", &P::modalIsOpen)
        .field("waitToSecretKey", &P::waitToSecretKey)
        .property<int>("secretActionCount", [](const P& p) { return static_cast<int>(p.secretActions.size()); }, {})
        .op("openUnlockPanel", &P::openUnlockPanel)
        .op("pressKeyUnlockPanel", &P::pressKeyUnlockPanel)
        .op("closeUnlockPanel", &P::closeUnlockPanel)
        .op("showSuccessPassBlockModal", &P::showSuccessPassBlockModal)
        .op("setQuestion", &P::setQuestion);
    using G = Model::ParentalGuard;
    registry.add<G>("ParentalGuard")
        .field("gate", &G::gate)
        .field("onUnlocked", &G::onUnlocked)
        .field("onClosed", &G::onClosed)
        .op("Open", &G::Open);
    using S = Model::ParentalSecret;
    registry.add<S>("ParentalSecret")
        .field("gate", &S::gate)
        .field("secretCode", &S::secretCode)
        .field("onSecret", &S::onSecret)
        .field("timesRun", &S::timesRun);
}

void registerLocalisationAndGate(engine::TypeRegistry& registry) {
    registerLocalisation(registry);
    registerParentalGate(registry);
}

}  // namespace game
