/*
 * Hands work from other threads to the frame loop through a queue guarded by a mutex, and sends ad
 * events through the same queue, so listeners are called from inside runOnMainThread. The listener
 * list has no lock of its own and must be used from the main thread only.
 */
#include "engine/platform/ad_service.hpp"

namespace engine {

void AdService::post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(work));
}

int AdService::runOnMainThread() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping the queue out keeps the lock short, so work that calls post again does not
        // deadlock.
        batch.swap(queue_);
    }
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
}

int AdService::addListener(std::function<void(const AdEvent&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void AdService::removeListener(int key) {
    std::erase_if(listeners_, [key](const auto& l) { return l.first == key; });
}

void AdService::report(const AdEvent& event) {
    post([this, event] {
        auto snapshot = listeners_;  // a listener may add or remove listeners
        for (auto& [key, fn] : snapshot)
            if (fn && exists(event.ad)) fn(event);
    });
}

const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::AppOpen: return "app_open";
        case AdFormat::Native: return "native";
    }
    return "unknown";
}

}  // namespace engine
