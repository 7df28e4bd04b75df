#pragma once
// One mud patch, soap bubble or water drop on the pet: a pooled object with a trigger area that
// grows in when it is activated, shrinks while the right wash tool rubs it and vanishes with a
// sound and particles. The active elements of each kind are kept in static lists; the pet is told
// through disableCallback whenever one is deactivated.
#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/sprite_renderer.hpp"

class WashElement : public engine::Behaviour {
public:
    enum class WashType { Mud = 0, Soap = 1, Water = 2 };
    /// Told with the element's type when the element is deactivated.
    using DisableCallback = engine::Callback<WashType>;

    // Tags of the tools that remove each kind (indexed by WashType through removerTag).
    static constexpr const char* SPONGETAG = "Respawn";
    static constexpr const char* SHOWERTAG = "Finish";
    static constexpr const char* TOWELTAG = "Towel";
    /// Mean rubbing time in seconds before an element vanishes.
    static constexpr float timeToDestroy = 1.0f;

    // The active elements of each kind (activation adds, deactivation removes).
    static std::vector<engine::Ref<WashElement>> mudsActive;
    static std::vector<engine::Ref<WashElement>> soapActive;
    static std::vector<engine::Ref<WashElement>> waterActive;

    // Scene data
    WashType washType = WashType::Mud;
    /// Where the element is parked when it vanishes.
    engine::Ref<engine::Transform> startParent;
    /// Played where the element vanishes; may be none.
    engine::Ref<engine::ParticleSystem> particleOnDestory;

    // Run-time state
    DisableCallback disableCallback;
    /// The element's own sprite, looked up when it first runs; may be none.
    engine::Ref<engine::SpriteRenderer> sprite;
    /// The sprite's colour when the element first ran.
    engine::Color initialColor = engine::Color::white();
    /// True from activation until it starts vanishing.
    bool isActive = false;
    /// The scale rubbing shrinks the element towards.
    engine::Vec3 endScale{1, 1, 1};
    /// Rubbing time left before it vanishes, in seconds.
    float timeLeft = 0;

    WashElement() = default;
    /// A copy keeps the scene data and the looked-up sprite, not the callback or the rubbing.
    WashElement(const WashElement& o);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider2D& other) override;
    void onTriggerStay(engine::Collider2D& other) override;

    /// The tag of the tool that removes elements of this kind.
    static const char* removerTag(WashType type);
    /// The static list of active elements of a kind.
    static std::vector<engine::Ref<WashElement>>& activeList(WashType type);
    /// Replaces the three lists by the elements active in the world now (none at a scene start).
    static void resetActiveLists();
    /// How many elements of a kind are active (for scripts and tests).
    static int activeCount(WashType type);

private:
    void Rub(engine::Collider2D& other);
    void Vanish();
    bool listed_ = false;
};

ENGINE_ENUM_NAMES(WashElement::WashType, {"Mud", WashElement::WashType::Mud}, {"Soap", WashElement::WashType::Soap},
                  {"Water", WashElement::WashType::Water});

void registerWashElement(engine::TypeRegistry& registry);
