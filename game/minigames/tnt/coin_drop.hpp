#pragma once
// TNT digging's coin pickup: flies to the counter and, 0.25 s after it arrives, tells the
// controller. It stays a child of the counter target; the next throw only sets its position.
#include "game/minigames/common/coin_drop_base.hpp"

namespace TntGame {

class CoinDrop : public CoinDropBase {
public:
    static constexpr float DISTANCE_TO_GET = 0.5f;

protected:
    [[nodiscard]] float distanceToGet() const override { return DISTANCE_TO_GET; }
    [[nodiscard]] float followJitter() const override { return 1.5f; }
    void onCollected() override;
};

void registerCoinDrop(engine::TypeRegistry& registry);

}  // namespace TntGame
