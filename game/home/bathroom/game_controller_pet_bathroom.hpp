#pragma once
// The bathroom room's controller: makes sure the touch dispatcher exists and starts the wash
// element lists afresh for this home scene. Names the bathroom's sound tags.
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

class GameControllerPetBathroom : public engine::Behaviour {
public:
    /// The bathroom's sound tags.
    struct GameAudios {
        static constexpr const char* Water = "jet";
        static constexpr const char* Sponge = "sponge";
        static constexpr const char* Clean = "clean";
        static constexpr const char* Drag = "drag";
        static constexpr const char* Drop = "drop";
        static constexpr const char* Plop = "plop";
        static constexpr const char* Bubble = "bubble";
        static constexpr const char* WaterDrops = "waterdrops";
        static constexpr const char* CleanMud = "cleanMud";
        static constexpr const char* CleanSoap = "cleanSoap";
        static constexpr const char* CleanWater = "cleanWater";
        static constexpr const char* Celebration = "celebration";
        static constexpr const char* Succes = "complete";
    };

    void awake() override;
};

void registerGameControllerPetBathroom(engine::TypeRegistry& registry);
