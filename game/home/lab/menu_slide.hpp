#pragma once
// The lab's carousel of potion stands: only the stand in the middle shows; the arrows slide the
// next one in from a side while the old one shrinks away to the other. Arrows do nothing while
// a home panel is open; one pressed during a slide is carried out if the slide ends within
// 0.15 s.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class MenuSlide : public engine::Behaviour {
public:
    /// Seconds a slide takes (the incoming stand of a right slide arrives in 0.25 s).
    static constexpr float SLIDE_TIME = 0.3f;
    /// Seconds an arrow pressed during a slide is remembered.
    static constexpr float BUFFER_TIME = 0.15f;

    // Scene data
    /// Carousel slots.
    engine::Ref<engine::Transform> leftPosition;
    engine::Ref<engine::Transform> centerPosition;
    engine::Ref<engine::Transform> rightPosition;
    engine::Ref<engine::Transform> leftHidePosition;
    engine::Ref<engine::Transform> rightHidePosition;
    /// Parent of the stands in carousel order; child 0 is the stand in the centre.
    engine::Ref<engine::Transform> iconsParent;
    /// Fired when a right or a left slide starts.
    engine::ActionList OnMoveRigth;
    engine::ActionList OnMoveLeft;

    // Run-time state
    /// False while a slide runs or a potion is held.
    bool canMoveIcons = false;
    /// A right or left move asked for while busy.
    bool DerBuffer = false;
    bool IzqBuffer = false;

    void awake() override;

    /// The stand to the right comes to the centre; the centre one shrinks away to the left.
    void moveIconsLeft();
    /// The stand to the left comes to the centre; the centre one shrinks away to the right.
    void moveIconsRight();

private:
    void Init();
    void EndLeft();
    void EndRight();
    void ResetBuffer();
    void Buffer(bool left);
    void RunBuffered();
    [[nodiscard]] engine::Transform* Stand(int i) const;
    [[nodiscard]] int StandCount() const;
};

void registerMenuSlide(engine::TypeRegistry& registry);
