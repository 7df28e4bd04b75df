#pragma once
// Minigame controllers that carry no behaviour: scenes hold them, nothing calls them. Only
// GameControllerPetFunRoom does something: it makes sure the global touch dispatcher exists.
#include "engine/core/component.hpp"

namespace engine {
class TypeRegistry;
}

/// A controller with an Init, a first run and a frame step that all do nothing.
class MinigameControllerShell : public engine::Behaviour {
public:
    virtual void Init() {}
    void start() override {}
    void update() override {}
};

class GameControllerPetBounce : public MinigameControllerShell {};
class GameControllerPetFunMenu : public MinigameControllerShell {};
class GameControllerPetHitDuck : public MinigameControllerShell {};
class GameControllerPetLumberjack : public MinigameControllerShell {};
class GameControllerPetPick : public MinigameControllerShell {};
class GameControllerPetTnt : public MinigameControllerShell {};
class GameControllerWhackaPet : public MinigameControllerShell {};

class GameControllerPetFunRoom : public MinigameControllerShell {
public:
    /// Makes sure the global touch dispatcher exists.
    void awake() override;
};

namespace game {
void registerControllerShells(engine::TypeRegistry& registry);
}
