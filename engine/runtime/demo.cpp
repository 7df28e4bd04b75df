#include "engine/runtime/demo.hpp"

#include <filesystem>
#include <string>

#include "engine/anim/rig_data.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {
namespace {

SpriteRenderer* sprite(World& w, const char* name, const char* art, Vec3 pos, const char* layer, int order = 0,
                       Transform* parent = nullptr) {
    GameObject* g = w.createObject(name, parent);
    g->transform().setLocalPosition(pos);
    auto* s = g->addComponent<SpriteRenderer>();
    s->sprite = art;
    s->setSortingLayerName(layer);
    s->setSortingOrder(order);
    return s;
}

// The pet in the setup pose of its rig: one object per bone, one sprite per slot, drawn in
// slot order. Rigs get their own drawable later; this shows that the parts fit.
void buildPet(World& w, Vec3 feet) {
    const auto path = std::filesystem::path(WOBBLE_DATA_DIR) / "rigs" / "pet.json";
    const RigLoadResult loaded = loadRigFile(path);
    GameObject* root = w.createObject("Pet");
    root->transform().setPosition(feet);
    if (!loaded.ok()) {
        log::warning("demo: no pet rig at ", path.string());
        sprite(w, "body", "pet/body", {0, 0, 0}, "Pet", 0, &root->transform());
        return;
    }
    const RigData& rig = *loaded.rig;
    std::vector<Transform*> bones;
    for (const RigBone& b : rig.bones) {
        Transform* parent = b.parent >= 0 ? bones[static_cast<std::size_t>(b.parent)] : &root->transform();
        GameObject* g = w.createObject(b.name, parent);
        g->transform().setLocalPosition({b.setup.position, 0});
        g->transform().setLocalEulerAngles({0, 0, b.setup.rotation});
        g->transform().setLocalScale({b.setup.scale, 1});
        bones.push_back(&g->transform());
    }
    int order = 0;
    for (const RigSlot& s : rig.slots) {
        ++order;
        if (s.attachment < 0) continue;
        SpriteRenderer* r = sprite(w, s.name.c_str(), s.attachments[static_cast<std::size_t>(s.attachment)].c_str(),
                                   {s.placement.position, 0}, "Pet", order, bones[static_cast<std::size_t>(s.bone)]);
        r->transform().setLocalEulerAngles({0, 0, s.placement.rotation});
        r->transform().setLocalScale({s.placement.scale, 1});
        r->color = Color(s.color.r, s.color.g, s.color.b, s.color.a);
    }
}

}  // namespace

void DemoSpin::update() { transform().rotate({0, degreesPerSecond * world().time().deltaTime(), 0}); }

void buildDemoScene(World& w) {
    GameObject* camObj = w.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 5.4f;  // 19.2 x 10.8 units at 16:9
    cam->backgroundColor = Color::fromHex("#BDE8FF");

    sprite(w, "Room", "home/room_kitchen", {0, 0, 5}, "Background");
    sprite(w, "Fridge", "home/fridge", {-7.2f, -4.4f, 0}, "Middleground")->transform().setLocalScale({0.8f, 0.8f, 1});
    sprite(w, "Stand", "kitchen/stand", {-3.6f, -3.4f, 0}, "Middleground");
    sprite(w, "Cake", "kitchen/cake", {-3.6f, -3.0f, 0}, "Items");
    buildPet(w, {-0.6f, -4.4f, 0});

    // A row of things to pick up, in the lower third but clear of the bottom edge.
    const char* items[] = {"lab/potion_health", "lab/potion_energy", "lab/potion_max", "kitchen/meat",
                           "kitchen/cookie", "kitchen/chicken"};
    float x = 1.6f;
    for (const char* art : items) {
        sprite(w, art, art, {x, -3.4f, 0}, "Items");
        x += 1.1f;
    }

    // UI kit: needs bars top left, coin counter top right, room arrows at mid height.
    const char* icons[] = {"ui/icon_food", "ui/icon_health", "ui/icon_happiness", "ui/icon_energy", "ui/icon_clean"};
    float y = 4.7f;
    float fill = 1.f;
    for (const char* icon : icons) {
        sprite(w, icon, icon, {-9.0f, y, 0}, "UI", 2);
        sprite(w, "bar", "ui/bar_back", {-6.3f, y, 0}, "UI", 0);
        SpriteRenderer* f = sprite(w, "fill", "ui/bar_fill", {-8.3f, y, 0}, "UI", 1);
        f->transform().setLocalScale({fill, 1, 1});
        f->color = Color::fromHex(fill > 0.4f ? "#7ED957" : "#FF6B6B");  // good / bad feedback
        fill -= 0.19f;
        y -= 0.85f;
    }
    sprite(w, "Coin counter", "ui/coin", {8.8f, 4.7f, 0}, "UI");
    sprite(w, "Arrow left", "ui/arrow_left", {-8.9f, 0.2f, 0}, "UI");
    // The right arrow is the left one turned half about y: the same picture, mirrored.
    sprite(w, "Arrow right", "ui/arrow_left", {8.9f, 0.2f, 0}, "UI")->transform().setLocalEulerAngles({0, 180, 0});
    sprite(w, "Home button", "ui/button_round", {8.6f, -3.0f, 0}, "UI", 0);
    sprite(w, "Home icon", "ui/home", {8.6f, -3.0f, 0}, "UI", 1);

    // A coin turning about y: edge-on at 90 degrees, mirrored at 180.
    sprite(w, "Spinning coin", "ui/coin", {-0.6f, 1.6f, 0}, "FX")->gameObject().addComponent<DemoSpin>();
    // Right half from x = 1 to 7.5, y = -2.5 to 4: kept free for world text, a button and a list.
}

void registerDemoTypes(TypeRegistry& registry) {
    registry.add<DemoSpin>("DemoSpin").field("degreesPerSecond", &DemoSpin::degreesPerSecond);
}

}  // namespace engine
