#pragma once
// The bathroom's pool of wash elements (tags "Mud", "Soap1", "Soap2", "Water"), published for
// the pet and the tools of the current scene.
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/home/bathroom/wash_element.hpp"

class WashObjectPooling;
void registerWashObjectPooling(engine::TypeRegistry& registry);

class WashObjectPooling : public ObjectPooling {
public:
    static constexpr const char* MUD = "Mud";
    static constexpr const char* SOAP = "Soap";
    static constexpr const char* WATER = "Water";

    /// The pool of the current scene (set when it is created).
    static engine::Ref<WashObjectPooling> washObjectPooling;

    void awake() override;
    void start() override;

    /// Gives every pooled object's WashElement this callback, pool by pool, in order.
    void setDisableCallback(WashElement::DisableCallback callback);
    /// Makes the copies now if the pool has not run yet (its room may still be hidden).
    void ensureSetUp();
    /// The published pool, or the first one in the scene (inactive ones too), made ready; may be none.
    static WashObjectPooling* current();

private:
    friend void registerWashObjectPooling(engine::TypeRegistry&);
    bool setUp_ = false;
};

void registerWashObjectPooling(engine::TypeRegistry& registry);
