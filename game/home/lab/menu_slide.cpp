/*
 * Slides a carousel that shows one stand at rest: two stands are tweened past each other, then the
 * children of iconsParent are rotated so that child 0 is the one in the centre. canMoveIcons
 * closes when a slide starts and opens again in EndLeft or EndRight. A press in between is
 * buffered, and the end step runs it unless it has expired. Listeners of OnMoveLeft and
 * OnMoveRigth are told once for each accepted slide, before the stands start to move.
 */
#include "game/home/lab/menu_slide.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/home/shell/care_helpers.hpp"

using engine::Transform;

void MenuSlide::awake() {
    canMoveIcons = true;
    invoke("Init", 0.05f, [this] { Init(); });
}

int MenuSlide::StandCount() const { return iconsParent ? iconsParent->childCount() : 0; }

Transform* MenuSlide::Stand(int i) const { return i >= 0 && i < StandCount() ? iconsParent->child(i) : nullptr; }

void MenuSlide::Init() { care::show(Stand(0), true); }

void MenuSlide::Buffer(bool left) {
    // A new press replaces one remembered for the other direction and restarts the time it is
    // kept.
    IzqBuffer = left;
    DerBuffer = !left;
    cancelInvoke("ResetBuffer");
    invoke("ResetBuffer", BUFFER_TIME, [this] { ResetBuffer(); });
}

void MenuSlide::ResetBuffer() { DerBuffer = IzqBuffer = false; }

void MenuSlide::RunBuffered() {
    const bool left = IzqBuffer, right = DerBuffer;
    ResetBuffer();
    if (left) {
        moveIconsLeft();
    } else if (right) {
        moveIconsRight();
    }
}

void MenuSlide::moveIconsLeft() {
    // Tested ahead of the buffering, so a press made while isOnMenu holds is not remembered, and a
    // remembered one that comes due then is dropped.
    if (care::isOnMenu()) return;
    if (!canMoveIcons) {
        Buffer(true);
        return;
    }
    const int n = StandCount();
    if (n < 2) return;  // one stand has nowhere to go
    cancelInvoke("ResetBuffer");
    ResetBuffer();
    canMoveIcons = false;
    OnMoveLeft.invoke();

    Transform* centre = Stand(0);
    Transform* next = Stand(1);
    Transform* last = Stand(n - 1);
    // Shrunk to nothing before it is shown, so that it grows into the centre instead of appearing
    // at its old size.
    next->setLocalScale({0, 0, 0});
    care::slide(*next, rightPosition.get(), centerPosition.get(), 1.f, SLIDE_TIME, SLIDE_TIME, false);
    care::show(next, true);
    care::slide(*centre, nullptr, leftPosition.get(), 0.f, SLIDE_TIME, SLIDE_TIME, true, this, [this] { EndLeft(); });
    // With two stands the last child is also the incoming one, and this move would pull it away
    // from the centre.
    if (last != next && leftHidePosition) engine::tween::move(*last, leftHidePosition->position(), SLIDE_TIME);
}

void MenuSlide::EndLeft() {
    if (Transform* was = Stand(0)) {
        // Turns 0 1 2 3 into 1 2 3 0. The pointer is kept because, after the reordering, index 0
        // already names the new centre, which must stay visible.
        was->setAsLastSibling();
        care::show(was, false);
    }
    // Opened before RunBuffered, since a remembered move that met a closed lock would only be
    // buffered again.
    canMoveIcons = true;
    RunBuffered();
}

void MenuSlide::moveIconsRight() {
    if (care::isOnMenu()) return;
    if (!canMoveIcons) {
        Buffer(false);
        return;
    }
    const int n = StandCount();
    if (n < 2) return;
    cancelInvoke("ResetBuffer");
    ResetBuffer();
    canMoveIcons = false;
    OnMoveRigth.invoke();

    Transform* centre = Stand(0);
    Transform* next = Stand(1);
    Transform* last = Stand(n - 1);
    last->setLocalScale({0, 0, 0});
    care::slide(*last, leftPosition.get(), centerPosition.get(), 1.f, 0.25f, SLIDE_TIME, false, this,
                [this] { EndRight(); });
    care::show(last, true);
    care::slide(*centre, nullptr, rightPosition.get(), 0.f, SLIDE_TIME, SLIDE_TIME, true);
    if (next != last && rightHidePosition) engine::tween::move(*next, rightHidePosition->position(), SLIDE_TIME);
}

void MenuSlide::EndRight() {
    // Hidden while the old centre is still child 0; the rotation below gives that index to the
    // stand that has just arrived.
    care::show(Stand(0), false);
    const int n = StandCount();
    if (Transform* was = Stand(n - 1)) was->setAsFirstSibling();
    // After 0 1 2 3 has become 3 0 1 2, indexes 1 and 2 are the old centre and its former right
    // neighbour, so only the new centre, stand 3, is left out of the hiding.
    care::show(Stand(1), false);
    care::show(Stand(2), false);
    canMoveIcons = true;
    RunBuffered();
}

void registerMenuSlide(engine::TypeRegistry& r) {
    r.add<MenuSlide>("MenuSlide")
        .field("leftPosition", &MenuSlide::leftPosition)
        .field("centerPosition", &MenuSlide::centerPosition)
        .field("rightPosition", &MenuSlide::rightPosition)
        .field("leftHidePosition", &MenuSlide::leftHidePosition)
        .field("rightHidePosition", &MenuSlide::rightHidePosition)
        .field("iconsParent", &MenuSlide::iconsParent)
        .field("OnMoveRigth", &MenuSlide::OnMoveRigth)
        .field("OnMoveLeft", &MenuSlide::OnMoveLeft)
        .field("canMoveIcons", &MenuSlide::canMoveIcons)
        .field("DerBuffer", &MenuSlide::DerBuffer)
        .field("IzqBuffer", &MenuSlide::IzqBuffer)
        .op("moveIconsLeft", &MenuSlide::moveIconsLeft)
        .op("moveIconsRight", &MenuSlide::moveIconsRight);
}
