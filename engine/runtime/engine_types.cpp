#include "engine/runtime/engine_types.hpp"

#include "engine/anim/animation_service.hpp"
#include "engine/anim/bone_follower.hpp"
#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/anim/video_player.hpp"
#include "engine/audio/audio_service.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/input_platform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics_service.hpp"
#include "engine/physics/pointer_notices.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/demo.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/tween/tween_service.hpp"
#include "engine/ui/ui_types.hpp"

namespace engine {

void registerEngineTypes() {
    auto& r = TypeRegistry::global();
    r.add<Transform>("Transform");
    registerCamera(r);
    registerDrawable(r);
    registerSpriteRenderer(r);
    registerRigidbody2D(r);
    registerColliders(r);
    registerSkeletonAnimation(r);  // drawables: after registerDrawable
    registerParticleSystem(r);
    registerAudioSource(r);
    registerVideoPlayer(r);  // a drawable: after registerDrawable
    registerBoneFollower(r);
    registerDemoTypes(r);
    registerUiTypes(r);  // Canvas and WorldText are drawables: after registerDrawable
}

void installEngineServices(Engine& engine) {
    // Each floor adds its service here, in the order its frame phase needs.
    World& world = engine.world();
    Screen::of(world);  // from the InputState's size, which the config set
    world.setService<RenderService>(std::make_shared<RenderService>(world));
    InputPlatform::of(world);
    PhysicsService::install(world);
    world.setService<PointerNotices>(std::make_shared<PointerNotices>(world));
    TweenService::of(world);
    // Poses rigs in the tween phase: keep it after the tween service so the pose sees this frame's tweens.
    AnimationService::of(world);
    installUiServices(world);  // UI pointer events at step 3, after the press notices on colliders
    AudioService::install(world, engine.config().audioDevice, [&engine] { return engine.paused(); });
}

}  // namespace engine
