#pragma once
// Rock picking's coin pickup: flies to the counter, shrinks there, and 0.25 s later adds itself
// to the wallet through GameControllerPick::instance. It stays a child of the counter's target;
// the next throw only sets its world position.
#include "game/minigames/common/coin_drop_base.hpp"

namespace MgPetPick {

class CoinDrop : public CoinDropBase {
public:
    static constexpr float DISTANCE_TO_GET = 0.5f;

protected:
    [[nodiscard]] float distanceToGet() const override { return DISTANCE_TO_GET; }
    void onCollected() override;
};

void registerCoinDrop(engine::TypeRegistry& registry);

}  // namespace MgPetPick
