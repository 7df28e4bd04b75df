#pragma once
// The duck shoot's coin pickup: flies to the counter and tells the controller the moment it
// arrives; "cash" follows 0.25 s later, and the coin goes back under the pool's parent.
#include "engine/core/ref.hpp"
#include "game/minigames/common/coin_drop_base.hpp"

namespace MgPetDuck {

class GameControllerDuckShootPixel;

class CoinDrop : public CoinDropBase {
public:
    static constexpr float DISTANCE_TO_GET = 1.0f;

    /// The scene's controller, found when the coin is created.
    engine::Ref<GameControllerDuckShootPixel> Controller;

    void awake() override;

protected:
    [[nodiscard]] float distanceToGet() const override { return DISTANCE_TO_GET; }
    [[nodiscard]] bool killsTweensOnLaunch() const override { return true; }
    void onArrived() override;
    void onCollected() override;
};

void registerCoinDrop(engine::TypeRegistry& registry);

}  // namespace MgPetDuck
