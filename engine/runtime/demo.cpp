#include "engine/runtime/demo.hpp"

#include <filesystem>
#include <iterator>
#include <string>

#include "engine/anim/rig_data.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/world_text.hpp"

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


// ---- UI: a shop panel with a header, a scrolling list and a button, on a 1920x1080 canvas.

RectTransform* uiElement(World& w, const char* name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                         Vec2 pos, Vec2 size) {
    GameObject* g = w.createObject(name, &parent);
    auto* rt = g->addComponent<RectTransform>();
    rt->setAnchorMin(anchorMin);
    rt->setAnchorMax(anchorMax);
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(pos);
    return rt;
}

UiImage* uiImage(RectTransform* rt, const char* sprite, float sliceBorder = 0) {
    auto* img = rt->gameObject().addComponent<UiImage>();
    img->sprite = sprite;
    if (sliceBorder > 0) {
        img->type = UiImage::Type::Sliced;
        img->sliceBorder = sliceBorder;
    }
    return img;
}

Text* uiText(World& w, Transform& parent, const char* s, int size, TextAnchor align) {
    RectTransform* rt = uiElement(w, "Text", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-90, 0});
    auto* t = rt->gameObject().addComponent<Text>();
    t->setText(s);
    t->fontSize = size;
    t->alignment = align;
    t->color = Color::fromHex("#3B2A4A");
    t->raycastTarget = false;
    return t;
}

void buildDemoUi(World& w) {
    GameObject* canvasObj = w.createObject("Canvas");
    canvasObj->addComponent<Canvas>();
    canvasObj->addComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    Transform& root = canvasObj->transform();

    RectTransform* panel = uiElement(w, "Shop panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {430, 80},
                                     {620, 640});
    uiImage(panel, "ui/panel", 48);
    panel->gameObject().addComponent<Animator>()->setClipFile("anim/panel");
    Transform& p = panel->gameObject().transform();

    RectTransform* header = uiElement(w, "Header", p, {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-40, 110});
    uiImage(header, "ui/panel_header", 40)->color = Color::fromHex("#FFC93C");
    uiText(w, header->gameObject().transform(), "Shop", 64, TextAnchor::MiddleCenter);

    // The list: a masked viewport, a tall content and rows that scroll under the mask.
    RectTransform* view = uiElement(w, "List", p, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    view->setOffsetMin({30, 155});
    view->setOffsetMax({-30, -150});
    uiImage(view, "")->color = Color::fromHex("#FFF4D6");
    view->gameObject().addComponent<RectMask>();
    const char* goods[] = {"kitchen/meat", "kitchen/cookie", "kitchen/chicken",
                           "lab/potion_health", "lab/potion_energy", "lab/potion_max"};
    const int rows = static_cast<int>(std::size(goods));
    RectTransform* content = uiElement(w, "Content", view->gameObject().transform(), {0, 1}, {1, 1}, {0.5f, 1},
                                       {0, 0}, {0, 10.f + 110.f * static_cast<float>(rows)});
    for (int i = 0; i < rows; ++i) {
        RectTransform* row = uiElement(w, goods[i], content->gameObject().transform(), {0, 1}, {1, 1}, {0.5f, 1},
                                       {0, -10.f - 110.f * static_cast<float>(i)}, {-20, 100});
        uiImage(row, "ui/button_wide", 40);
        row->gameObject().addComponent<Button>();
        RectTransform* icon = uiElement(w, "Icon", row->gameObject().transform(), {0, 0.5f}, {0, 0.5f},
                                        {0.5f, 0.5f}, {70, 0}, {84, 84});
        uiImage(icon, goods[i])->preserveAspect = true;
        icon->gameObject().getComponent<UiImage>()->raycastTarget = false;
        uiText(w, row->gameObject().transform(), ("x0" + std::to_string(i + 1)).c_str(), 56, TextAnchor::MiddleRight);
    }
    auto* scroll = view->gameObject().addComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;

    // A big button that answers a press: it shrinks, and the panel pulses when it is released on it.
    RectTransform* play = uiElement(w, "Play", p, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 25}, {320, 120});
    uiImage(play, "ui/button_wide", 40)->color = Color::fromHex("#7ED957");
    uiText(w, play->gameObject().transform(), "Play", 60, TextAnchor::MiddleCenter)->color = Color::white();
    auto* button = play->gameObject().addComponent<Button>();
    Animator* panelAnim = panel->gameObject().getComponent<Animator>();
    button->onClick.addListener(Callback<>(panelAnim, [panelAnim] { panelAnim->setTrigger("enter"); }, 1));

    // A price in the world, drawn among the sprites above the cake.
    GameObject* price = w.createObject("Price");
    price->transform().setPosition({-3.6f, -1.9f, 0});
    auto* label = price->addComponent<WorldText>();
    label->setText("x05");
    label->fontSize = 60;
    label->color = Color::fromHex("#3B2A4A");
    label->setSortingLayerName("Items");
    label->setSortingOrder(5);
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
    // Right half from x = 1 to 7.5, y = -2.5 to 4: the shop panel with its list and button.
    buildDemoUi(w);
}

void registerDemoTypes(TypeRegistry& registry) {
    registry.add<DemoSpin>("DemoSpin").field("degreesPerSecond", &DemoSpin::degreesPerSecond);
}

}  // namespace engine
