#pragma once
// What the game asks of an ad network: the request configuration (child-directed treatment, test
// devices), loading and showing banners, interstitials, app-open and native ads, and the results
// reported as events. A network's SDK may report from threads of its own, so every completion is
// posted to a queue that the frame loop empties (runOnMainThread); game code is only ever called
// from there. The default implementation is HouseAdService (our own cards, no network); a phone
// build can put a vendor SDK behind the same interface.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class AdFormat { Banner, Interstitial, AppOpen, Native };

enum class AdEventKind { Loaded, FailedToLoad, Opening, Closed };

/// Set once, before the first request; applies to every request after it.
struct AdRequestConfiguration {
    bool tagForChildDirectedTreatment = true;
    std::vector<std::string> testDeviceIds;
};

/// One ad request (the network's targeting is deliberately poor: keywords only).
struct AdRequest {
    std::vector<std::string> keywords;
};

/// What a loaded ad shows, for ads the game draws itself (house and native ads). The texts are
/// text ids of the game's localisation; `target` is what a tap opens (a scene of the game).
struct AdCreative {
    std::string id;
    std::string image;
    std::string headline;
    std::string body;
    std::string callToAction;
    std::string advertiser;
    std::string target;
};

/// A request as it was made, kept so that tests (and a curious parent) can see what was asked.
struct AdRequestRecord {
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    bool childDirected = false;
    std::vector<std::string> testDeviceIds;
    std::vector<std::string> keywords;
};

using AdId = int;  ///< 0 is "no ad"

struct AdEvent {
    AdId ad = 0;
    AdFormat format = AdFormat::Banner;
    AdEventKind kind = AdEventKind::Loaded;
    std::string message;  ///< why a load failed
};

class AdService {
public:
    virtual ~AdService() = default;

    /// Child-directed treatment and test devices for every later request.
    virtual void setRequestConfiguration(const AdRequestConfiguration& config) = 0;
    /// Whether the app is paused while an ad covers it (the network's own pause; iOS).
    virtual void setAppPauseOnBackground(bool pause) = 0;
    /// Starts the network; `onComplete` is posted to the main-thread queue when it is ready.
    virtual void initialize(std::function<void()> onComplete) = 0;

    /// Starts loading an ad; its Loaded or FailedToLoad event comes later through the queue.
    virtual AdId load(AdFormat format, const std::string& adUnitId, const AdRequest& request) = 0;
    [[nodiscard]] virtual bool isLoaded(AdId ad) const = 0;
    /// What the ad shows when the game draws it; nullptr for unknown or not yet loaded ads.
    [[nodiscard]] virtual const AdCreative* creative(AdId ad) const = 0;
    /// Marks a loaded ad as shown (Opening); false when it is not loaded.
    virtual bool show(AdId ad) = 0;
    /// The game closed an ad it drew (Closed).
    virtual void close(AdId ad) = 0;
    /// Forgets the ad; its pending events are dropped.
    virtual void destroy(AdId ad) = 0;
    /// Advances the service's own clock (real seconds), for services without a thread.
    virtual void advance(float realSeconds) { (void)realSeconds; }

    /// Every request made so far, in order.
    [[nodiscard]] virtual const std::vector<AdRequestRecord>& requests() const = 0;

    /// Adds a receiver of every event (called on the main thread only); returns its key.
    int addListener(std::function<void(const AdEvent&)> listener);
    void removeListener(int key);

    /// Queues work for the frame loop; safe from any thread.
    void post(std::function<void()> work);
    /// Runs the queued work in queue order (work queued meanwhile waits for the next call);
    /// returns how many ran. Main thread only.
    int runOnMainThread();

protected:
    /// Posts `event` to the listener through the queue; dropped if the ad is gone by then.
    void report(const AdEvent& event);
    /// Whether events of this ad are still wanted.
    [[nodiscard]] virtual bool exists(AdId ad) const { return ad != 0; }

private:
    std::vector<std::pair<int, std::function<void(const AdEvent&)>>> listeners_;
    int nextListener_ = 1;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

[[nodiscard]] const char* adFormatName(AdFormat format);

}  // namespace engine
