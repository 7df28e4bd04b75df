#pragma once
// The native-ad panel shown on the loading curtain around a minigame launch. The minigame menu
// turns it on with every icon click; it hides itself once the curtain has uncovered (or at once
// when no curtain came). Its slots are filled from the ad service's native card (house ads: the
// minigame's picture, its localised line, "Play!"). With "noads" = 1 it never shows.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/ad_service.hpp"
#include "engine/sequence/sequence.hpp"
#include "game/shell/outside_services.hpp"

namespace engine {
class Text;
class UiImage;
}  // namespace engine
class GameLoadingScreen;

class NativeAdInitializer : public engine::Behaviour, public NativeAdPanel {
public:
    /// The panel's scale when shown.
    static constexpr float SHOWN_SCALE = 0.5697565f;

    static engine::Ref<NativeAdInitializer> instance;
    static bool nativeLoaded;

    // Scene data
    engine::Ref<engine::GameObject> adNativePanel;
    engine::Ref<engine::UiImage> adIcon;
    engine::Ref<engine::UiImage> adChoices;
    engine::Ref<engine::Text> adHeadLine;
    engine::Ref<engine::Text> adCallToAction;
    engine::Ref<engine::Text> adAdvertiser;
    engine::Ref<engine::Text> bodyText;

    // Run-time state
    engine::Ref<GameLoadingScreen> loadingScreen;
    engine::AdId nativeAd = 0;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void RequestNativeAd();
    void ToggleNative(bool state) override;

private:
    engine::Sequence toggleNative(bool state);
    void fill();

    int listener_ = 0;
    bool sawCurtain_ = false;
    bool hiding_ = false;
};

namespace game {
void registerNativeAdInitializer(engine::TypeRegistry& registry);
}
