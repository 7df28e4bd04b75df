/*
 * Runs the carousel as a rotation of iconsParent's children: a move tweens the stands between the
 * slots, then its end step reorders the children so that child 0 is the centre again. canMoveIcons
 * is the lock that both moves share with Food, which clears it while a portion is held. A move
 * asked for while the lock is closed is remembered briefly, and the end of a slide runs it if it
 * has not expired. Creation also writes the first stock and publishes the instance through which
 * portions and the shop reach the kitchen.
 */
#include "game/home/kitchen/game_controller_pet_food.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/pet/pet.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

using engine::Transform;

engine::Ref<GameControllerPetFood> GameControllerPetFood::instance;

void GameControllerPetFood::awake() {
    TouchHandlerExtended::Init();
    pool = gameObject().getComponent<ObjectPooling>();
    engine::SettingsStore& s = world().settings();
    // A missing key reads as 1, so an empty store is filled once. Writing 0 afterwards keeps later
    // creations from overwriting what the player has left.
    if (s.getInt(FirtsTime, 1) == 1 || isTest) {
        s.setInt(engine::enumName(FoodType::meat), START_STOCK);
        s.setInt(engine::enumName(FoodType::cake), START_STOCK);
        s.setInt(FirtsTime, 0);
    }
    canMoveIcons = true;
    instance = this;
    invoke("Init", 0.05f, [this] { Init(); });
}

void GameControllerPetFood::onDestroy() {
    // Only the current holder clears the reference, so a kitchen destroyed after another one's
    // awake does not wipe out the newer entry.
    if (instance.get() == this) instance = nullptr;
}

Pet* GameControllerPetFood::thePet() {
    // The search is repeated on each call until a pet turns up; after that the kept reference is
    // used.
    if (!pet) pet = care::findPet();
    return pet.get();
}

void GameControllerPetFood::Eat() {
    if (Pet* p = thePet()) p->EatingAnim();
}

void GameControllerPetFood::OpenFridge() {
    if (UICanvasManager* m = UICanvasManager::Instance.get()) m->OpenFridge();
}

int GameControllerPetFood::StandCount() const { return iconsParent ? iconsParent->childCount() : 0; }

Transform* GameControllerPetFood::Stand(int i) const {
    return i >= 0 && i < StandCount() ? iconsParent->child(i) : nullptr;
}

void GameControllerPetFood::Init() {
    const int n = StandCount();
    if (n == 0) return;
    care::show(Stand(0), true);
    care::show(Stand(1), true);
    care::show(Stand(n - 1), true);
}

void GameControllerPetFood::Buffer(bool left) {
    // The latest press wins: setting one flag clears the other, and the pending reset is cancelled
    // so that the new press gets the full BUFFER_TIME.
    IzqBuffer = left;
    DerBuffer = !left;
    cancelInvoke("ResetBuffer");
    invoke("ResetBuffer", BUFFER_TIME, [this] { ResetBuffer(); });
}

void GameControllerPetFood::ResetBuffer() { DerBuffer = IzqBuffer = false; }

void GameControllerPetFood::RunBuffered() {
    const bool left = IzqBuffer, right = DerBuffer;
    ResetBuffer();
    if (left) {
        moveIconsLeft();
    } else if (right) {
        moveIconsRight();
    }
}

void GameControllerPetFood::moveIconsLeft() {
    if (!canMoveIcons) {
        Buffer(true);
        return;
    }
    const int n = StandCount();
    if (n < 2) return;  // one stand has nowhere to go
    // An accepted move forgets any remembered press, which would otherwise run as an extra move
    // when this slide ends.
    cancelInvoke("ResetBuffer");
    ResetBuffer();
    canMoveIcons = false;

    // With five stands 0 1 2 3 4, stand 2 enters from the hidden right slot, 1 grows into the
    // centre, 0 shrinks to the left and 4 leaves for the hidden left slot.
    Transform* centre = Stand(0);
    Transform* right = Stand(1);
    Transform* next = n > 2 ? Stand(2) : nullptr;
    Transform* left = Stand(n - 1);
    if (next) {
        care::show(next, true);
        care::slide(*next, rightHidePosition.get(), rightPosition.get(), 0.f, SLIDE_TIME, SLIDE_TIME, true);
    }
    care::slide(*right, nullptr, centerPosition.get(), 1.f, SLIDE_TIME, SLIDE_TIME, false);
    care::slide(*centre, nullptr, leftPosition.get(), 0.f, SLIDE_TIME, SLIDE_TIME, true, this, [this] { EndLeft(); });
    // With fewer than four stands the left neighbour is also the one that comes round to the right.
    if (left != right && left != next && leftHidePosition)
        engine::tween::move(*left, leftHidePosition->position(), SLIDE_TIME);
}

void GameControllerPetFood::EndLeft() {
    const int n = StandCount();
    // The old centre becomes the last child, which is the left neighbour's place: 0 1 2 3 4 turns
    // into 1 2 3 4 0. Index n - 2 = 3 is then stand 4, the one that slid out. With three stands n
    // - 2 is 1, the right neighbour, so nothing is hidden.
    if (Transform* was = Stand(0)) was->setAsLastSibling();
    // The stand that went off to the left waits hidden (unless it is a neighbour still).
    if (n - 2 > 1) care::show(Stand(n - 2), false);
    // The lock must open before RunBuffered, or the remembered move would find it closed and only
    // buffer itself again.
    canMoveIcons = true;
    RunBuffered();
}

void GameControllerPetFood::moveIconsRight() {
    if (!canMoveIcons) {
        Buffer(false);
        return;
    }
    const int n = StandCount();
    if (n < 2) return;
    cancelInvoke("ResetBuffer");
    ResetBuffer();
    canMoveIcons = false;

    // Mirror of the left move: with five stands, 3 enters from the hidden left slot, 4 grows into
    // the centre, 0 shrinks to the right and 1 leaves for the hidden right slot.
    Transform* centre = Stand(0);
    Transform* right = Stand(1);
    Transform* left = Stand(n - 1);
    Transform* beyond = n > 2 ? Stand(n - 2) : nullptr;
    if (beyond) {
        care::slide(*beyond, leftHidePosition.get(), leftPosition.get(), 0.f, SLIDE_TIME, SLIDE_TIME, true);
        care::show(beyond, true);
    }
    care::slide(*left, nullptr, centerPosition.get(), 1.f, 0.25f, SLIDE_TIME, false, this, [this] { EndRight(); });
    care::slide(*centre, nullptr, rightPosition.get(), 0.f, SLIDE_TIME, SLIDE_TIME, true);
    // ...and the right neighbour the one that comes round to the left.
    if (right != left && right != beyond && rightHidePosition)
        engine::tween::move(*right, rightHidePosition->position(), SLIDE_TIME);
}

void GameControllerPetFood::EndRight() {
    const int n = StandCount();
    // The stand that arrived was the last child and becomes the first: 0 1 2 3 4 turns into 4 0 1
    // 2 3. Index 2 is then stand 1, which slid out. With three stands index 2 is the last child,
    // the left neighbour, and stays shown.
    if (Transform* was = Stand(n - 1)) was->setAsFirstSibling();
    // The stand that went off to the right waits hidden (unless it is the left neighbour now).
    if (2 < n - 1) care::show(Stand(2), false);
    canMoveIcons = true;
    RunBuffered();
}

void registerGameControllerPetFood(engine::TypeRegistry& r) {
    r.add<GameControllerPetFood>("GameControllerPetFood")
        .field("leftPosition", &GameControllerPetFood::leftPosition)
        .field("centerPosition", &GameControllerPetFood::centerPosition)
        .field("rightPosition", &GameControllerPetFood::rightPosition)
        .field("leftHidePosition", &GameControllerPetFood::leftHidePosition)
        .field("rightHidePosition", &GameControllerPetFood::rightHidePosition)
        .field("iconsParent", &GameControllerPetFood::iconsParent)
        .field("pet", &GameControllerPetFood::pet)
        .field("MouthPos", &GameControllerPetFood::MouthPos)
        .field("isTest", &GameControllerPetFood::isTest)
        .property<int>("OnupdateFoods",
                       [](const GameControllerPetFood& k) { return static_cast<int>(k.OnupdateFoods.size()); }, nullptr)
        .field("canMoveIcons", &GameControllerPetFood::canMoveIcons)
        .field("pool", &GameControllerPetFood::pool)
        .field("DerBuffer", &GameControllerPetFood::DerBuffer)
        .field("IzqBuffer", &GameControllerPetFood::IzqBuffer)
        .staticField("instance", &GameControllerPetFood::instance)
        .op("moveIconsLeft", &GameControllerPetFood::moveIconsLeft)
        .op("moveIconsRight", &GameControllerPetFood::moveIconsRight)
        .op("Eat", &GameControllerPetFood::Eat)
        .op("OpenFridge", &GameControllerPetFood::OpenFridge);
}
