// Tag-keyed object pools: set-up, reuse order, growth and its cap, odd requests.
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "game/game_types.hpp"
#include "game/interaction/object_pooling.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {

// Builds pools from an inactive template and checks which copy a request returns. make()
// configures a pool on an inactive object, then activates it and steps one frame, in which the
// copies are made under a shared holder. From then on a copy is free or taken by its active state:
// a request hands one out still inactive, the caller activates it, and deactivating gives it back.
// The tests follow reuse order, growth up to a cap, missing tags, clean-up and access through the
// type registry.
class ObjectPoolingTest : public testing_support::EngineFixture {
protected:
    ObjectPoolingTest() {
        game::registerGameTypes();
        templ = world().createObject("Coin");
        templ->setActive(false);  // templates wait inactive, as the loader keeps them
        holder = world().createObject("Holder");
    }
    // A pool on its own object with one entry per (tag, size); it sets itself up on its first frame.
    ObjectPooling* make(std::vector<std::pair<std::string, int>> entries, bool grow = false, int cap = 0) {
        GameObject* g = world().createObject("Pool");
        // Kept inactive while it is configured, so that set-up cannot run before the pools, parent
        // and limits are in place.
        g->setActive(false);
        auto* p = g->addComponent<ObjectPooling>();
        for (auto& [tag, n] : entries) p->pools.push_back({tag, Ref<GameObject>(templ), n});
        p->objectParent = &holder->transform();
        Json settings = {{"CanSpawnNews", grow}, {"MaxSpawnersNews", cap}};
        const TypeInfo* info = TypeRegistry::global().find("ObjectPooling");
        // These two settings are written by name through the registry, so the game types must be
        // registered first, as the constructor does.
        for (auto& [k, v] : settings.items()) info->findField(k)->set(*p, v, nullptr);
        g->setActive(true);
        frames(1);
        return p;
    }
    GameObject* templ = nullptr;
    GameObject* holder = nullptr;
};

TEST_F(ObjectPoolingTest, SetUpMakesInactiveCopiesUnderTheParentInOrder) {
    ObjectPooling* p = make({{"coin", 3}, {"dust", 2}});
    EXPECT_EQ(p->poolTags, (std::vector<std::string>{"coin", "dust"}));
    ASSERT_EQ(p->poolDictionary["coin"].size(), 3u);
    for (auto& ref : p->poolDictionary["coin"]) {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->activeSelf());
        EXPECT_EQ(ref->parent(), holder);
    }
    EXPECT_EQ(holder->children().size(), 5u);
}

TEST_F(ObjectPoolingTest, RequestsReuseTheEarliestFreeCopy) {
    ObjectPooling* p = make({{"coin", 3}});
    auto& list = p->poolDictionary["coin"];
    GameObject* a = p->GetObjPool("coin");
    EXPECT_EQ(a, list[0].get());
    EXPECT_FALSE(a->activeSelf());  // handed out still inactive
    a->setActive(true);
    GameObject* b = p->GetObjPool("coin");
    EXPECT_EQ(b, list[1].get());
    b->setActive(true);
    a->setActive(false);  // given back by deactivating
    // The third copy is free too, but a wins because it stands earlier in the list.
    EXPECT_EQ(p->GetObjPool("coin"), a);

    // A copy whose own flag is on but whose parent is inactive counts as free.
    GameObject* shelf = world().createObject("Shelf");
    b->transform().setParent(&shelf->transform());
    shelf->setActive(false);
    EXPECT_EQ(p->GetObjPool("coin"), a);
    a->setActive(true);
    // b is chosen ahead of the untouched third copy although its own flag is on, because its
    // parent is off.
    EXPECT_EQ(p->GetObjPool("coin"), b);
}

TEST_F(ObjectPoolingTest, GrowthStopsAtTheCap) {
    struct Case {
        int size, cap;
        bool grow;
        int handedOut, listSize;
    };
    // The cap limits the whole list, not the number added: size 5 with cap 8 grows by three, and
    // the ninth request gets null.
    const Case cases[] = {
        {5, 8, true, 8, 8},   // nine requests give eight copies, then none
        {5, 5, true, 5, 5},   // a cap at or below the size never grows
        {5, 3, true, 5, 5},
        {5, 8, false, 5, 5},  // growth not allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " cap " << c.cap << " grow " << c.grow);
        ObjectPooling* p = make({{"coin", c.size}}, c.grow, c.cap);
        int got = 0;
        for (int i = 0; i < 9; ++i)
            if (GameObject* g = p->GetObjPool("coin")) {
                // Without this the copy would stay free and the next request would return the same
                // one.
                g->setActive(true);
                ++got;
            }
        EXPECT_EQ(got, c.handedOut);
        EXPECT_EQ(static_cast<int>(p->poolDictionary["coin"].size()), c.listSize);
    }
}

TEST_F(ObjectPoolingTest, GrowthCopiesTheFirstCopyAsItIsNow) {
    ObjectPooling* p = make({{"coin", 1}}, true, 3);
    GameObject* first = p->GetObjPool("coin");
    first->setActive(true);
    first->setName("Renamed");
    GameObject* grown = p->GetObjPool("coin");
    ASSERT_NE(grown, nullptr);
    // The template is still called Coin, so this name shows that the running copy was cloned; its
    // active state is not carried over.
    EXPECT_EQ(grown->name(), "Renamed");
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(grown->parent(), holder);
}

TEST_F(ObjectPoolingTest, UnknownTagsAndDestroyAllLogTheErrorLine) {
    ObjectPooling* p = make({{"coin", 2}, {"dust", 1}});
    LogCapture logs;
    EXPECT_EQ(p->GetObjPool("rock"), nullptr);
    EXPECT_TRUE(logs.contains("Error pooling no continerock"));
    p->DestroyAll();
    EXPECT_TRUE(p->poolDictionary.empty());
    EXPECT_EQ(p->poolTags.size(), 2u);
    // The dictionary is empty at once, but the holder's children are counted only after a frame
    // has passed.
    frames(1);
    EXPECT_TRUE(holder->children().empty());
    logs.clear();
    EXPECT_EQ(p->GetObjPool("coin"), nullptr);
    EXPECT_EQ(p->GetObjPool("dust"), nullptr);
    // The two tags are still listed after DestroyAll, yet a random request finds no copy behind
    // them.
    EXPECT_EQ(p->GetAletoryObj(), nullptr);
    EXPECT_TRUE(logs.contains("Error pooling no continecoin"));
    EXPECT_TRUE(logs.contains("Error pooling no continedust"));
    p->DeactiveAll();  // nothing left to do, and nothing breaks
}

TEST_F(ObjectPoolingTest, OddRequestsGetSafeAnswers) {
    LogCapture logs;
    // Capturing starts before make() because the complaint about the repeated tag comes during
    // set-up.
    ObjectPooling* p = make({{"coin", 2}, {"coin", 4}, {"empty", 0}}, true, 5);
    EXPECT_EQ(p->poolDictionary["coin"].size(), 2u);  // the later pool of a tag is skipped
    EXPECT_TRUE(logs.contains("set up twice"));
    EXPECT_EQ(p->poolTags, (std::vector<std::string>{"coin", "empty"}));
    EXPECT_EQ(p->GetObjPool("empty"), nullptr);  // nothing to grow from
    EXPECT_FALSE(logs.contains("Error pooling"));

    ObjectPooling* none = make({});
    EXPECT_EQ(none->GetAletoryObj(), nullptr);

    GameObject* taken = p->GetObjPool("coin");
    taken->setActive(true);
    p->DeactiveAll();
    EXPECT_FALSE(taken->activeSelf());
}

TEST_F(ObjectPoolingTest, OperationsAndStateThroughTheRegistry) {
    ObjectPooling* p = make({{"coin", 2}}, true, 4);
    LogCapture quiet;
    const Json got = TypeRegistry::global().call(*p, "GetObjPool", {"coin"});
    // A returned object crosses the registry as its reference text, and no object as null.
    EXPECT_EQ(got, referenceText(p->poolDictionary["coin"][0].get()));
    EXPECT_TRUE(TypeRegistry::global().call(*p, "GetObjPool", {"none"}).is_null());
    const TypeInfo* info = TypeRegistry::global().find("ObjectPooling");
    EXPECT_EQ(info->findField("MaxSpawnersNews")->get(*p), 4);
    EXPECT_EQ(info->findField("poolDictionary")->get(*p)["coin"].size(), 2u);
}

TEST_F(ObjectPoolingTest, RandomRequestsDrawAmongTheTags) {
    ObjectPooling* p = make({{"a", 3}, {"b", 3}});
    int fromA = 0, fromB = 0;
    for (int i = 0; i < 40; ++i) {
        // The copy is not activated, so three per tag are enough for 40 draws.
        GameObject* g = p->GetAletoryObj();
        ASSERT_NE(g, nullptr);
        const auto& a = p->poolDictionary["a"];
        (std::find_if(a.begin(), a.end(), [g](const auto& r) { return r.get() == g; }) != a.end() ? fromA : fromB)++;
    }
    // An even draw gives about 20 each; a bound of 5 leaves room for chance.
    EXPECT_GT(fromA, 5);
    EXPECT_GT(fromB, 5);
}

}  // namespace
