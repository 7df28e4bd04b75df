// The accessory shop: prices and looks of locked and owned accessories, buying with the coins of
// the home's wallet, and putting an accessory on the pet and taking it off (kept by the pet).
#include <gtest/gtest.h>

#include "engine/settings/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/home/bedroom/accessories_item.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"
#include "bedroom_test_support.hpp"

using namespace engine;
using Type = AccessoriesItem::AccessoryType;

namespace {
// Drives a shop button against a real pet, settings store and sound counters, and checks what
// changes on screen, in the settings and on the device. The constructor makes the pet first,
// because an item picks up its accessory from the pet when it wakes. makeItem then builds and
// wakes a button, and BuyItem is the one press: it buys a locked item and puts an owned one on or
// off. Ownership is stored under the type's name, wearing under a separate "-PET" key. A test that
// pays calls coins before pressing.
class AccessoriesItemTest : public bedroom_test::HomeFixture {
public:
    AccessoriesItemTest() { makePet(); }

    // The balance is stored before the wallet component is created, so the wallet starts out with
    // n coins.
    void coins(int n) {
        world().settings().setInt("coin", n);
        GameObject* canvas = world().createObject("Canvas");
        wallet = canvas->addComponent<UICanvasManager>();
    }

    /// An item button as the shop panel has it: picture, price tag (child 0, with the coin and
    /// the digits), the accessory's picture.
    AccessoriesItem* makeItem(Type type, int cost, bool isFree = false) {
        GameObject* button = world().createObject("Item");
        // Kept inactive while it is assembled, so the item wakes at the final setActive(true) with
        // its children and fields in place.
        button->setActive(false);
        // A scale other than 1 lets the tests tell a return to the button's own size from a reset
        // to 1.
        button->transform().setLocalScale(Vec3(1.25f));
        auto* img = button->addComponent<UiImage>();
        GameObject* tag = world().createObject("Price", &button->transform());
        tag->addComponent<UiImage>();
        // Each call overwrites price, so it refers to the digits of the latest item only.
        price = world().createObject("Digits", &tag->transform())->addComponent<Text>();
        world().createObject("Picture", &button->transform())->addComponent<UiImage>();
        GameObject* mark = world().createObject("Worn", &button->transform());
        auto* item = button->addComponent<AccessoriesItem>();
        item->wornMark = mark;
        item->type = type;
        item->cost = cost;
        item->IsFree = isFree;
        item->imgBtn = img;
        item->textCost = price;
        // Index 0 is the locked look, index 1 the owned one.
        item->BtnsType = {"home/accessory_card_locked", "home/accessory_card_owned"};
        button->setActive(true);
        return item;
    }
    // makeItem never sets spriteCoin; the item finds it itself, and a null one counts as not
    // shown.
    bool coinShown(AccessoriesItem* item) { return item->spriteCoin && item->spriteCoin->gameObject().activeSelf(); }
    // Slots follow the order in makePet: 0 glasses, 1 ribbon, 2 hat.
    GameObject* worn(int slot) { return p.pet->accessories[static_cast<std::size_t>(slot)].get(); }
    // Gives -1 for a key never written, which keeps it distinct from a stored 0.
    int setting(const char* key) { return world().settings().getInt(key, -1); }

    UICanvasManager* wallet = nullptr;
    Text* price = nullptr;
};
}  // namespace

TEST_F(AccessoriesItemTest, LockedItemsShowTheirPriceAndCoinOwnedOnesTheOwnedLook) {
    struct Case {
        int cost;
        int stored;  // under the type's name; -1 = no key
        bool isFree;
        bool owned;
        const char* text;
    };
    // Only a stored 1 means owned: 2 still reads as locked, while a free item is owned without a
    // key. Prices are padded to two digits, so 5 shows as "05".
    for (Case c : {Case{30, -1, false, false, "30"}, Case{5, -1, false, false, "05"}, Case{0, -1, false, false, "00"},
                   Case{30, 1, false, true, ""}, Case{30, 2, false, false, "30"}, Case{30, -1, true, true, ""}}) {
        SCOPED_TRACE(testing::Message() << "cost " << c.cost << " stored " << c.stored << " free " << c.isFree);
        if (c.stored < 0) {
            // The settings outlive each case: without this, the free case would still see the 2
            // stored just before it.
            world().settings().deleteKey("Hat");
        } else {
            world().settings().setInt("Hat", c.stored);
        }
        AccessoriesItem* item = makeItem(Type::Hat, c.cost, c.isFree);
        EXPECT_EQ(item->HasUnlocked, c.owned);
        EXPECT_EQ(price->text(), c.text);
        EXPECT_EQ(coinShown(item), !c.owned);
        EXPECT_EQ(item->imgBtn->sprite, c.owned ? "home/accessory_card_owned" : "home/accessory_card_locked");
        EXPECT_EQ(item->Accessory.get(), worn(2));  // the pet's hat slot
    }
}

TEST_F(AccessoriesItemTest, BuyingWithExactlyEnoughCoinsOwnsItButDoesNotPutItOn) {
    coins(30);
    AccessoriesItem* item = makeItem(Type::Glasses, 30);
    item->BuyItem();
    EXPECT_EQ(wallet->currentCoins, 0);
    EXPECT_EQ(setting("coin"), 0);
    EXPECT_EQ(setting("Glasses"), 1);
    EXPECT_TRUE(item->HasUnlocked);
    EXPECT_EQ(item->imgBtn->sprite, "home/accessory_card_owned");
    EXPECT_EQ(price->text(), "");
    EXPECT_FALSE(coinShown(item));
    EXPECT_FALSE(worn(0)->activeSelf());
    // Still -1, not 0: buying does not touch the worn key at all.
    EXPECT_EQ(setting("GLASS-PET"), -1);
    EXPECT_EQ(played("buy"), 1);
    EXPECT_EQ(device->vibrations, std::vector<int>{35});
    // The "unlock" sound comes later than "buy", within these 18 frames.
    run(0.3f);
    EXPECT_EQ(played("unlock"), 1);
    run(0.3f);
    EXPECT_FLOAT_EQ(item->transform().localScale().x, 1.25f);
}

TEST_F(AccessoriesItemTest, OneCoinTooFewChangesNothingAndSaysSoGently) {
    coins(29);
    AccessoriesItem* item = makeItem(Type::Glasses, 30);
    item->BuyItem();
    EXPECT_EQ(setting("coin"), 29);
    EXPECT_EQ(setting("Glasses"), -1);
    EXPECT_FALSE(item->HasUnlocked);
    EXPECT_EQ(price->text(), "30");
    EXPECT_EQ(played("error"), 1);
    EXPECT_EQ(played("buy"), 0);
    EXPECT_EQ(device->vibrations, std::vector<int>{40});
    // 15 frames in, the refusal swell is at its peak, 1.4 against the resting 1.25.
    run(0.25f);
    EXPECT_NEAR(item->transform().localScale().x, 1.4f, 1e-4f);
    run(0.3f);
    EXPECT_FLOAT_EQ(item->transform().localScale().x, 1.25f);
    item->BuyItem();  // again, right away: the swell starts over, it does not pile up
    run(0.6f);
    EXPECT_FLOAT_EQ(item->transform().localScale().x, 1.25f);
}

TEST_F(AccessoriesItemTest, WithoutAWalletNothingIsBought) {
    // Costs 0, so the price cannot be what stops the purchase.
    AccessoriesItem* item = makeItem(Type::Ribbon, 0);
    item->BuyItem();
    EXPECT_FALSE(item->HasUnlocked);
    EXPECT_EQ(setting("Ribbon"), -1);
}

TEST_F(AccessoriesItemTest, EachPressPutsTheOwnedAccessoryOnOrTakesItOffAndThePetKeepsIt) {
    struct Case {
        Type type;
        int slot;
        const char* wornKey;
    };
    for (Case c : {Case{Type::Glasses, 0, "GLASS-PET"}, Case{Type::Ribbon, 1, "RIBBON-PET"}, Case{Type::Hat, 2, "HAT-PET"}}) {
        SCOPED_TRACE(c.wornKey);
        // Free, so it is owned from the start and the first press already puts it on, with no
        // wallet needed.
        AccessoriesItem* item = makeItem(c.type, 10, true);
        // The device's log runs on across the three cases, so each one checks only the entries
        // after this point.
        const int vibrationsBefore = static_cast<int>(device->vibrations.size());
        EXPECT_FALSE(item->wornMark->activeSelf());
        item->BuyItem();
        EXPECT_TRUE(worn(c.slot)->activeSelf());
        EXPECT_TRUE(item->wornMark->activeSelf());
        EXPECT_EQ(setting(c.wornKey), 1);
        EXPECT_FLOAT_EQ(worn(c.slot)->transform().localScale().x, 0.f);  // grows in from nothing
        run(0.6f);
        EXPECT_FLOAT_EQ(worn(c.slot)->transform().localScale().x, 2.1f);
        EXPECT_FLOAT_EQ(item->transform().localScale().x, 1.25f);

        item->BuyItem();
        EXPECT_FALSE(worn(c.slot)->activeSelf());
        EXPECT_FALSE(item->wornMark->activeSelf());
        // Taking it off writes 0 and keeps the key.
        EXPECT_EQ(setting(c.wornKey), 0);
        EXPECT_EQ(device->vibrations.size(), vibrationsBefore + 2u);
        EXPECT_EQ(device->vibrations[vibrationsBefore], 35);
        EXPECT_EQ(device->vibrations[vibrationsBefore + 1], 25);
        run(2.6f);  // let the cheer end
    }
    EXPECT_EQ(played("place"), 3);
    EXPECT_EQ(played("remove"), 3);
    // Either cheer sound may play, so only their sum is fixed: one for each putting on, none for
    // taking off.
    EXPECT_EQ(played("wow1") + played("wow2"), 3);
}

TEST_F(AccessoriesItemTest, ThePetCheersUnlessItSleepsInTheDarkBedroom) {
    // Made before the item, which looks up the bedroom's controller when it wakes.
    bedroom_test::Bedroom b = makeBedroom();
    b.room->setActive(false);  // off screen: the shop still finds it
    AccessoriesItem* glasses = makeItem(Type::Glasses, 0, true);
    ASSERT_EQ(glasses->controllerBeth.get(), b.controller);
    glasses->BuyItem();
    EXPECT_EQ(anim(), "happy");
    EXPECT_EQ(played("happy"), 1);
    // Takes the glasses off, so that the press in the dark puts them on again.
    glasses->BuyItem();

    b.room->setActive(true);
    b.controller->TurnLigth();
    glasses->BuyItem();
    EXPECT_TRUE(worn(0)->activeSelf());
    EXPECT_EQ(anim(), "sleep");
    // Still the one cheer from the light room: in the dark the glasses go on but the pet sleeps
    // on.
    EXPECT_EQ(played("happy"), 1);
}

TEST_F(AccessoriesItemTest, TheEffectOfTheSceneIsPlayedWhenPutOn) {
    AccessoriesItem* hat = makeItem(Type::Hat, 0, true);
    auto* fx = world().createObject("Fx")->addComponent<ParticleSystem>();
    fx->playOnAwake = false;
    fx->sprite = "";
    // Set after the item woke, so this passes only if the field is read at the press.
    hat->particleOnChangeClothes = fx;
    hat->BuyItem();
    EXPECT_TRUE(fx->isPlaying());
    // Stopped by hand, so that anything playing after the next press could only come from that
    // press.
    fx->stop();
    hat->BuyItem();  // taken off: no effect
    EXPECT_FALSE(fx->isPlaying());
}
