#pragma once
// The default ad service: our own promotional cards (an inventory the game loads from data),
// served after a short delay, with a failure rate so the game's retry path can be exercised.
// It opens no connection of any kind; every request is recorded with its child-directed flag.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/ad_service.hpp"

namespace engine {

class HouseAdService : public AdService {
public:
    /// `loadDelay` real seconds from a request to its result; `seed` drives the failure draws.
    explicit HouseAdService(std::vector<AdCreative> inventory, float loadDelay = 0.3f, std::uint64_t seed = 1);

    void setRequestConfiguration(const AdRequestConfiguration& config) override { config_ = config; }
    void setAppPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
    void initialize(std::function<void()> onComplete) override;

    AdId load(AdFormat format, const std::string& adUnitId, const AdRequest& request) override;
    [[nodiscard]] bool isLoaded(AdId ad) const override;
    [[nodiscard]] const AdCreative* creative(AdId ad) const override;
    bool show(AdId ad) override;
    void close(AdId ad) override;
    void destroy(AdId ad) override;
    void advance(float realSeconds) override;
    [[nodiscard]] const std::vector<AdRequestRecord>& requests() const override { return requests_; }

    /// The share of loads that fail, 0..1 (clamped); read for each load as it completes.
    void setFailureRate(float rate);
    [[nodiscard]] float failureRate() const { return failureRate_; }
    void setLoadDelay(float seconds) { loadDelay_ = seconds < 0 ? 0 : seconds; }
    [[nodiscard]] const std::vector<AdCreative>& inventory() const { return inventory_; }
    [[nodiscard]] bool pauseOnBackground() const { return pauseOnBackground_; }
    [[nodiscard]] const AdRequestConfiguration& configuration() const { return config_; }

protected:
    [[nodiscard]] bool exists(AdId ad) const override { return ads_.count(ad) != 0; }

private:
    struct Slot {
        AdFormat format = AdFormat::Banner;
        float remaining = 0;
        bool pending = true;
        bool loaded = false;
        std::size_t card = 0;
    };

    std::vector<AdCreative> inventory_;
    float loadDelay_;
    float failureRate_ = 0;
    std::mt19937_64 random_;
    AdRequestConfiguration config_;
    bool pauseOnBackground_ = false;
    std::map<AdId, Slot> ads_;
    std::vector<AdRequestRecord> requests_;
    AdId nextId_ = 1;
    std::size_t nextCard_ = 0;
};

}  // namespace engine
