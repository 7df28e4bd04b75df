#pragma once
// The lumberjack's coin pickup: flies to the counter and, 0.25 s after it arrives, adds its coin
// through the running controller; then it goes back under the pool's parent.
#include "game/minigames/common/coin_drop_base.hpp"

namespace MgPrincessLumberJack {

class CoinDrop : public CoinDropBase {
public:
    static constexpr float DISTANCE_TO_GET = 0.5f;

protected:
    [[nodiscard]] float distanceToGet() const override { return DISTANCE_TO_GET; }
    [[nodiscard]] bool killsTweensOnLaunch() const override { return true; }
    void onCollected() override;
};

void registerCoinDrop(engine::TypeRegistry& registry);

}  // namespace MgPrincessLumberJack
