#pragma once
// Calls into the ad client's native-ad panel and the play analytics, which may not be part of
// the build (or the scene) yet. Either plugs in without a change here, in one of two ways:
// - its component implements NativeAdPanel / PlayingGameAnalytics below; or
// - it is registered as "NativeAdInitializer" with an operation "ToggleNative" (bool), or as
//   "PlumwickAnalytics" with "SetPlayingGame" (string, float).
// The first active such component in the loaded scenes is called; without one nothing happens.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.hpp"

namespace engine {
class Component;
class World;
}  // namespace engine

/// The native-ad panel of the ad client.
class NativeAdPanel {
public:
    virtual ~NativeAdPanel() = default;
    /// Shows (true) or hides the panel; may run as a timed sequence of its own.
    virtual void ToggleNative(bool on) = 0;
};

/// The play-time analytics.
class PlayingGameAnalytics {
public:
    virtual ~PlayingGameAnalytics() = default;
    /// The game `name` starts at game time `time`.
    virtual void SetPlayingGame(const std::string& name, float time) = 0;
};

namespace outside_services {
/// The first active component in the loaded scenes whose registered type is `typeName`.
engine::Component* findByTypeName(engine::World& world, std::string_view typeName);
/// Calls `operation` on the first such component; false when there is none or the call failed
/// (logged).
bool callOn(engine::World& world, std::string_view typeName, std::string_view operation,
            const std::vector<engine::Json>& args);

/// NativeAdInitializer.ToggleNative(on), when there is one.
bool toggleNative(engine::World& world, bool on);
/// PlumwickAnalytics.SetPlayingGame(name, time), when there is one.
bool setPlayingGame(engine::World& world, const std::string& name, float time);
}  // namespace outside_services
