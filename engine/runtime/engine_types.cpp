#include "engine/runtime/engine_types.hpp"

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"
#include "engine/runtime/engine.hpp"

namespace engine {

void registerEngineTypes() {
    auto& r = TypeRegistry::global();
    r.add<Transform>("Transform");
    registerSkeletonAnimation(r);
    registerCamera(r);
    registerDrawable(r);
}

void installEngineServices(Engine& /*engine*/) {
    // Each floor adds its service here, in the order its frame phase needs.
}

}  // namespace engine
