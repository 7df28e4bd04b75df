/*
 * Optional calls to services that may be absent. Each public request first looks for a component
 * implementing the matching interface and calls it directly; failing that, it falls back to a call
 * by registered type and operation name. The returned bool tells whether a call went through.
 */
#include "game/shell/outside_services.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

namespace outside_services {
namespace {
// The interfaces are unrelated to Component, so dynamic_cast has to cross from one base of the
// object to the other. Disabled or inactive components are passed over.
template <typename I>
I* findImplementation(engine::World& world) {
    I* found = nullptr;
    world.forEachObject(false, [&](engine::GameObject& g) {
        for (const auto& c : g.components())
            if (auto* i = dynamic_cast<I*>(c.get()); i && c->isActiveAndEnabled()) {
                found = i;
                return false;
            }
        return true;
    });
    return found;
}
}  // namespace

engine::Component* findByTypeName(engine::World& world, std::string_view typeName) {
    engine::Component* found = nullptr;
    world.forEachObject(false, [&](engine::GameObject& g) {
        for (const auto& c : g.components()) {
            // A component whose type is not registered gives null here and is skipped.
            const engine::TypeInfo* t = engine::TypeRegistry::global().of(*c);
            if (t && t->name == typeName) {
                found = c.get();
                return false;
            }
        }
        return true;
    });
    return found;
}

bool callOn(engine::World& world, std::string_view typeName, std::string_view operation,
            const std::vector<engine::Json>& args) {
    engine::Component* c = findByTypeName(world, typeName);
    if (!c) return false;
    // A failed call by name, such as one that throws for its arguments, is logged and reported as
    // false, so the caller's own work carries on.
    try {
        engine::TypeRegistry::global().call(*c, operation, args);
        return true;
    } catch (const std::exception& e) {
        engine::log::error(typeName, ".", operation, ": ", e.what());
        return false;
    }
}

bool toggleNative(engine::World& world, bool on) {
    if (auto* panel = findImplementation<NativeAdPanel>(world)) {
        panel->ToggleNative(on);
        return true;
    }
    return callOn(world, "NativeAdInitializer", "ToggleNative", {engine::Json(on)});
}

bool setPlayingGame(engine::World& world, const std::string& name, float time) {
    if (auto* analytics = findImplementation<PlayingGameAnalytics>(world)) {
        analytics->SetPlayingGame(name, time);
        return true;
    }
    return callOn(world, "PlumwickAnalytics", "SetPlayingGame", {engine::Json(name), engine::Json(time)});
}

}  // namespace outside_services
