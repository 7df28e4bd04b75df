/*
 * Hands out ad ids at once and settles the loads later. load stores a pending slot, advance counts
 * it down and reports either Loaded, with a card picked from the inventory, or FailedToLoad. No
 * load completes unless advance is called, and a slot stays in the map until destroy.
 */
#include "engine/platform/house_ad_service.hpp"

#include <algorithm>

namespace engine {

HouseAdService::HouseAdService(std::vector<AdCreative> inventory, float loadDelay, std::uint64_t seed)
    : inventory_(std::move(inventory)), loadDelay_(loadDelay < 0 ? 0 : loadDelay), random_(seed) {}

void HouseAdService::initialize(std::function<void()> onComplete) {
    if (onComplete) post(std::move(onComplete));
}

AdId HouseAdService::load(AdFormat format, const std::string& adUnitId, const AdRequest& request) {
    // Records the configuration in force now, so it must be set before the load it should cover.
    requests_.push_back({format, adUnitId, config_.tagForChildDirectedTreatment, config_.testDeviceIds,
                         request.keywords});
    const AdId id = nextId_++;
    Slot slot;
    slot.format = format;
    slot.remaining = loadDelay_;
    ads_[id] = slot;
    return id;
}

bool HouseAdService::isLoaded(AdId ad) const {
    auto it = ads_.find(ad);
    return it != ads_.end() && it->second.loaded;
}

const AdCreative* HouseAdService::creative(AdId ad) const {
    auto it = ads_.find(ad);
    if (it == ads_.end() || !it->second.loaded || it->second.card >= inventory_.size()) return nullptr;
    return &inventory_[it->second.card];
}

bool HouseAdService::show(AdId ad) {
    if (!isLoaded(ad)) return false;
    // The isLoaded check keeps ads_[ad] from inserting a slot for an unknown id.
    report({ad, ads_[ad].format, AdEventKind::Opening, {}});
    return true;
}

void HouseAdService::close(AdId ad) {
    auto it = ads_.find(ad);
    if (it != ads_.end()) report({ad, it->second.format, AdEventKind::Closed, {}});
}

// Erasing a pending slot cancels its load: advance no longer finds it, so no result is reported.
void HouseAdService::destroy(AdId ad) { ads_.erase(ad); }

void HouseAdService::setFailureRate(float rate) { failureRate_ = std::clamp(rate, 0.f, 1.f); }

void HouseAdService::advance(float realSeconds) {
    for (auto& [id, slot] : ads_) {
        if (!slot.pending) continue;
        slot.remaining -= realSeconds;
        if (slot.remaining > 1e-5f) continue;  // steps of a frame rarely add up exactly
        slot.pending = false;
        // A draw for every load, so a rate of 0 or 1 is exact and others repeat with the seed.
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        if (inventory_.empty() || draw < failureRate_) {
            report({id, slot.format, AdEventKind::FailedToLoad, inventory_.empty() ? "no house ads" : "no fill"});
            continue;
        }
        slot.loaded = true;
        // Cards rotate over successful loads only: with three cards, the fourth success gets 3 % 3
        // = 0. The empty check above prevents a modulo by zero.
        slot.card = nextCard_++ % inventory_.size();
        report({id, slot.format, AdEventKind::Loaded, {}});
    }
}

}  // namespace engine
