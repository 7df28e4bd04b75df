#pragma once
// What the kitchen and lab tests share: a sound manager that also knows the shops' tags, a wallet
// (the home's menu canvas) holding a given number of coins, and a pet.
#include <string>

#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"
#include "../pet/pet_test_support.hpp"

namespace care_test {

/// The pet's and bathroom's sounds plus the shops' and items' tags.
inline AudioManager* makeSounds(engine::World& w) {
    AudioManager* m = pet_test::makeSounds(w);
    for (const char* t : {"touch", "throw", "buy", "error", "unlock"}) {
        AudioManager::Audio a;
        a.tag = t;
        a.clip = pet_test::flatClip(t);
        m->audios.push_back(a);
    }
    return m;
}

/// The menu canvas's manager, holding `coins`.
inline UICanvasManager* makeWallet(engine::World& w, int coins) {
    w.settings().setInt(UICanvasManager::KEY_COINS, coins);
    return w.createObject("CanvasMenu")->addComponent<UICanvasManager>();
}

inline int played(engine::World& w, const std::string& tag) { return w.counters().get("sound:" + tag); }

}  // namespace care_test
