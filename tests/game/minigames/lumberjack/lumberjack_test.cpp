// The lumberjack on a small scene built in code: a tree with its pool of pieces, the prince with
// his trigger area on the side he faces, a coin pool and a counter. Piece choice, chops, kept
// presses, the branch hit and the fresh tree, and the coin pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/lumberjack/coin_drop.hpp"
#include "game/minigames/lumberjack/game_controller_princess_lumberjack.hpp"
#include "game/minigames/lumberjack/prince.hpp"
#include "game/minigames/lumberjack/tree.hpp"
#include "game/minigames/lumberjack/trunk.hpp"

namespace {

using Lumberjack::Prince;
using Lumberjack::PrinceHitArea;
using Lumberjack::Tree;
using Lumberjack::Trunk;
using MgPrincessLumberJack::CoinDrop;
using MgPrincessLumberJack::GameControllerPrincessLumberjack;

// Unlike a one-time setup, build() may run several times in a test, once for each case. stand()
// then swaps the random tree for a known one, and lowest() gives the piece that the next chop
// takes.
class LumberjackTest : public interaction_test::InteractionFixture {
protected:
    /// Builds the scene with `coinPool` coins in the pool (after taking down one built before);
    /// the tree stands 0.1 s after the start.
    void build(int coinPool = 6) {
        // Whatever build() creates hangs under a recorded root, so destroying the roots clears the
        // last scene. The frame afterwards lets that finish before a new controller and tree
        // appear.
        for (engine::GameObject* g : roots_) world().destroy(g);
        roots_.clear();
        frames(1);
        // The settings belong to the world and outlast the scene, so coins won in an earlier case
        // must be wiped out here.
        world().settings().setInt("coin", 10);
        engine::GameObject* protos = root("Prototypes");
        protos->setActive(false);
        trunkPool = root("TrunkPool");
        // The index is the piece type: 0 is plain, 1 has its branch on the left, 2 on the right.
        // The pool tags further down are the same numbers as text.
        engine::GameObject* pieces[3];
        for (int type = 0; type < 3; ++type) {
            engine::GameObject* p = world().createObject("Trunk" + std::to_string(type), &protos->transform());
            p->addComponent<engine::SpriteRenderer>();
            auto* trunk = p->addComponent<Trunk>();
            trunk->trunkType = type;
            // Look 0 is the one that pays coins, the other three are plain.
            trunk->sprites = {"coin", "plain1", "plain2", "plain3"};
            trunk->poolingParent = &trunkPool->transform();
            if (type > 0) {  // 1: branch on the left, 2: on the right
                const float side = type == 1 ? -1.f : 1.f;
                engine::GameObject* rama = world().createObject("Rama", &p->transform());
                rama->setTag("Item");
                rama->transform().setLocalPosition({0.9f * side, 0.45f, 0});
                rama->addComponent<engine::SpriteRenderer>();
                auto* box = rama->addComponent<engine::BoxCollider2D>();
                box->setIsTrigger(true);
                box->setSize({3.f, 0.5f});
                // The box is pushed outwards to reach the prince: its centre is 0.9 + 1.8 = 2.7
                // from the trunk and it covers 1.2 to 4.2 on its side.
                box->setOffset({1.8f * side, 0});
                trunk->Rama = &rama->transform();
            }
            p->setActive(false);
            pieces[type] = p;
        }
        counter = root("Counter");
        counter->transform().setPosition({6, 4, 0});
        counterText = counter->addComponent<engine::WorldText>();
        engine::GameObject* target = world().createObject("Target", &counter->transform());
        engine::GameObject* coin = world().createObject("Coin", &protos->transform());
        coin->setLayer(2);
        coin->addComponent<engine::Rigidbody2D>()->setGravityScale(3);
        auto* drop = coin->addComponent<CoinDrop>();
        drop->TargetCoin = &target->transform();
        drop->velocityFollowPlayer = 15;
        coin->setActive(false);
        protos->setActive(true);

        // The controller comes first, so its pool is the first one found.
        engine::GameObject* controllerObject = root("GameController");
        // The controller, the tree and the prince are each kept inactive until their fields are
        // set, because they begin to use them once switched on.
        controllerObject->setActive(false);
        engine::GameObject* coinParent = root("CoinParent");
        coinPoolComponent = controllerObject->addComponent<ObjectPooling>();
        coinPoolComponent->objectParent = &coinParent->transform();
        coinPoolComponent->pools = {{"coin", coin, coinPool}};
        controller = controllerObject->addComponent<GameControllerPrincessLumberjack>();
        controller->textCoins = counterText;

        top = root("Top");
        // The top point is 15 above the bottom one, which is five pieces of 3. The pieces stand at
        // 1.5 to 13.5, and 16.5 is the next place above them.
        top->transform().setPosition({0, 16.5f, 0});
        bottom = root("Bottom");
        bottom->transform().setPosition({0, 1.5f, 0});
        buttons = root("Buttons");
        engine::GameObject* treeObject = root("Tree");
        treeObject->setActive(false);
        auto* treePool = treeObject->addComponent<ObjectPooling>();
        // The pool's parent is the same object as each piece's poolingParent, so chopped pieces
        // return to where they came from.
        treePool->objectParent = &trunkPool->transform();
        // Nine of each type leave spares beyond the five standing pieces, for those still flying
        // off.
        treePool->pools = {{"0", pieces[0], 9}, {"1", pieces[1], 9}, {"2", pieces[2], 9}};
        tree = treeObject->addComponent<Tree>();
        engine::GameObject* trunks = world().createObject("TrunksParent", &treeObject->transform());
        tree->trunksParent = &trunks->transform();
        tree->topPosition = &top->transform();
        tree->bottomPosition = &bottom->transform();
        tree->buttons = buttons;

        engine::GameObject* princeObject = root("Prince");
        princeObject->setActive(false);
        prince = princeObject->addComponent<Prince>();
        // Tree and prince point at each other, so both must exist and be linked before either is
        // switched on.
        prince->tree = tree;
        tree->prince = prince;
        engine::GameObject* area = world().createObject("HitArea", &princeObject->transform());
        // As a child of the prince, the area swings to x = 3.1 when he turns by 180 degrees, and
        // so always covers the side he faces.
        area->transform().setLocalPosition({-3.1f, 2.f, 0});
        area->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
        auto* box = area->addComponent<engine::BoxCollider2D>();
        box->setIsTrigger(true);
        // The area spans x from -4 to -2.2 and y from 1.3 to 2.7. The branch of a piece at height
        // 1.5 lies at about 1.7 to 2.2 and touches it, that of a piece at 4.5 starts at 4.7 and
        // does not.
        box->setSize({1.8f, 1.4f});
        area->addComponent<PrinceHitArea>()->prince = prince;
        engine::GameObject* pose = world().createObject("HitPosition", &princeObject->transform());
        pose->transform().setLocalPosition({-4.1f, 0.1f, 0});
        prince->hitPosition = &pose->transform();
        flash = root("Flash")->addComponent<engine::SpriteRenderer>();
        // With alpha 0 the red flash is invisible until he is hit.
        flash->color = {1, 0, 0, 0};
        prince->FeedbackRedSprite = flash;

        controllerObject->setActive(true);
        treeObject->setActive(true);
        princeObject->setActive(true);
        // This wait outlasts the 0.1 s that the tree needs, so tests start with it standing.
        seconds(0.2f);
    }

    engine::GameObject* root(const std::string& name) {
        // Each root is recorded so that the next build() can take it down.
        roots_.push_back(world().createObject(name));
        return roots_.back();
    }

    /// Rebuilds the standing tree from these types, lowest first (the prince is not moved).
    void stand(const std::vector<int>& types) {
        // The loop keeps taking child 0, since the list shrinks with each piece moved out and a
        // running index would skip some.
        while (tree->trunksParent->childCount() > 0) {
            engine::Transform* t = tree->trunksParent->child(0);
            t->gameObject().setActive(false);
            t->setParent(&trunkPool->transform(), true);
        }
        // The first type lands at 1.5 and the others 3 higher each, so the fifth is at 13.5. The
        // list must not be empty, as its last entry is read below.
        for (std::size_t i = 0; i < types.size(); ++i)
            tree->GetTrunk(types[i], {0, 1.5f + 3.f * static_cast<float>(i), 0});
        // The tree has to know its new top piece, or the next one drawn could put opposite
        // branches next to each other.
        tree->currentTrunk = types.back();
        frames(2);  // the physics sees the new layout
    }
    // Pieces are added from the bottom up, so child 0 is the lowest one.
    Trunk* lowest() const { return tree->trunksParent->child(0)->gameObject().getComponent<Trunk>(); }
    int activeCoins() {
        int n = 0;
        for (const auto& g : coinPoolComponent->poolDictionary["coin"])
            if (g->activeInHierarchy()) ++n;
        return n;
    }
    // The half rounds to the nearest frame, so that 0.45 s is 27 frames even if the product falls
    // slightly short.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    engine::GameObject* trunkPool = nullptr;
    engine::GameObject* counter = nullptr;
    engine::GameObject* top = nullptr;
    engine::GameObject* bottom = nullptr;
    engine::GameObject* buttons = nullptr;
    engine::WorldText* counterText = nullptr;
    engine::SpriteRenderer* flash = nullptr;
    ObjectPooling* coinPoolComponent = nullptr;
    GameControllerPrincessLumberjack* controller = nullptr;
    Tree* tree = nullptr;
    Prince* prince = nullptr;

private:
    std::vector<engine::GameObject*> roots_;
};

TEST_F(LumberjackTest, APlainPieceAlwaysStandsBetweenBranchesOnOppositeSides) {
    build();
    // The held-back type and the last piece decide; a drawn type is never trusted blindly.
    struct Case {
        int current, next;
        int placed, nextAfter;
    };
    // A next value of -1 means that no type is held back. In the second case a right branch would
    // touch a left one, so a plain piece goes in and the 2 stays waiting for the following call.
    const Case cases[] = {
        {0, 2, 2, -1},  // a held branch comes right after the plain piece
        {1, 2, 0, 2},   // the other side must wait behind a plain piece
        {2, 2, 2, -1},  // the same side may follow directly
        {1, 1, 1, -1},
    };
    for (const Case& c : cases) {
        tree->currentTrunk = c.current;
        tree->nextTrunkType = c.next;
        EXPECT_EQ(tree->ChooseTrunk(), c.placed) << c.current << "," << c.next;
        EXPECT_EQ(tree->nextTrunkType, c.nextAfter) << c.current << "," << c.next;
        EXPECT_EQ(tree->currentTrunk, c.placed);
    }

    // The table left its own values behind, so the long run starts again from a plain piece with
    // nothing held.
    tree->currentTrunk = 0;
    tree->nextTrunkType = -1;
    int previous = 0, branches = 0, sides[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const int t = tree->ChooseTrunk();
        ASSERT_TRUE(t >= 0 && t <= 2);
        // Among the types 0, 1 and 2 a neighbouring pair adds up to 3 only as 1 and 2, in either
        // order, which is the forbidden pair.
        ASSERT_FALSE(previous + t == 3) << "a left and a right branch touch at draw " << i;
        ++sides[t];
        if (t != 0) ++branches;
        previous = t;
    }
    EXPECT_GT(sides[1], 1000);
    EXPECT_GT(sides[2], 1000);
    EXPECT_GT(sides[0], 500);  // plain pieces only as separators
}

TEST_F(LumberjackTest, ATreeOfFivePiecesThreeApartStandsATenthOfASecondIn) {
    build();
    // canCut is a static member, shared by whatever tree is in play, so a fresh tree has to switch
    // it on again.
    EXPECT_TRUE(Tree::canCut);
    EXPECT_EQ(tree->score, 0);
    ASSERT_EQ(tree->standingTypes().size(), 5u);
    // The lowest piece is plain, so the prince cannot be hit before his first chop.
    EXPECT_EQ(tree->standingTypes()[0], 0);
    EXPECT_EQ(tree->standingHeights(), (std::vector<float>{1.5f, 4.5f, 7.5f, 10.5f, 13.5f}));
    EXPECT_EQ(controller->currentCoins, 10);
    EXPECT_EQ(counterText->text(), "10");
}

TEST_F(LumberjackTest, AChopTurnsHimSendsTheLowestPieceOffAndDropsTheTreeByOnePiece) {
    struct Case {
        bool left;
        float turn, flyX;
    };
    // Left is his unturned side. The piece flies away from him: to x = 4.5 when he chops from the
    // left, to -4.5 from the right.
    for (const Case c : {Case{true, 0.f, 4.5f}, Case{false, 180.f, -4.5f}}) {
        SCOPED_TRACE(c.left ? "left" : "right");
        build();
        // The two right branches stand at 7.5 and 10.5 and come down to 4.5 and 7.5 after one
        // chop, still above the area, which ends at 2.7.
        stand({0, 0, 2, 2, 0});  // nothing can hit him on either side
        // The piece is fetched before the chop, because afterwards child 0 is another one.
        Trunk* chopped = lowest();
        const std::vector<int> above = {0, 2, 2, 0};
        prince->CutTree(c.left);
        EXPECT_FLOAT_EQ(prince->transform().localEulerAngles().y, c.turn);
        EXPECT_EQ(prince->isLeft, c.left);
        EXPECT_FALSE(Tree::canCut);
        // No frame has run yet. The piece leaves the tree within the call itself, so it no longer
        // counts as standing while it flies off.
        EXPECT_EQ(&chopped->transform().parent()->gameObject(), trunkPool);
        EXPECT_FALSE(chopped->firstTime);
        seconds(0.5f);
        EXPECT_FALSE(chopped->gameObject().activeSelf());
        EXPECT_NEAR(chopped->transform().position().x, c.flyX, 1e-3f);
        EXPECT_NEAR(chopped->transform().position().y, 0.f, 1e-3f);
        EXPECT_TRUE(Tree::canCut);
        EXPECT_EQ(tree->score, 1);
        std::vector<int> types = tree->standingTypes();
        ASSERT_EQ(types.size(), 5u);
        // Only four types can be foretold. The fifth is the new piece on top, drawn at random.
        EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 4), above);
        EXPECT_EQ(tree->standingHeights(), (std::vector<float>{1.5f, 4.5f, 7.5f, 10.5f, 13.5f}));
        EXPECT_FALSE(prince->isHit);
    }
}

TEST_F(LumberjackTest, APressWhileTheTreeMovesIsReplayedWhenItStopsUnlessItIsStale) {
    struct Case {
        float age;
        bool chopped;
    };
    // The time limit lies somewhere between 0.45 s and 0.6 s. The three ages are 12, 27 and 36
    // frames.
    for (const Case c : {Case{0.2f, true}, Case{0.45f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.age);
        build();
        stand({0, 0, 0, 0, 0});
        Tree::canCut = false;  // as during a drop
        // While canCut is false a press is only stored: the score stays at 0 and he does not turn
        // yet.
        prince->CutTree(true);
        prince->CutTree(false);  // the last press counts
        EXPECT_TRUE(prince->canChain);
        EXPECT_EQ(tree->score, 0);
        seconds(c.age);
        Tree::canCut = true;
        // The test raises the flag by hand, so it must also make the call that looks at the kept
        // press.
        prince->CheckInputBuffer();
        EXPECT_EQ(tree->score, c.chopped ? 1 : 0);
        // He starts on the left and the last press was to the right. A replayed press therefore
        // leaves isLeft false, a stale one leaves it true.
        EXPECT_EQ(prince->isLeft, !c.chopped);
        // The kept press is used up either way, so a stale one cannot come back later.
        EXPECT_FALSE(prince->canChain);
        seconds(0.5f);
    }
}

TEST_F(LumberjackTest, ABranchOnHisSideStunsHimFreezesTheGameAndTheTreeComesBackWhole) {
    struct Case {
        const char* name;
        std::vector<int> tree;
        bool startLeft, pressLeft;
    };
    // In the first case the branch sinks from the piece at 4.5 to 1.5 and into his area. In the
    // second it is already at the bottom on the left, and he swings his area into it by turning.
    const Case cases[] = {
        {"the branch above comes down on him", {0, 1, 0, 2, 2}, true, true},
        {"he turns into the lowest branch", {1, 0, 2, 2, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        if (!c.startLeft) {
            // Chopping once at a plain tree is the way to get him to the right side. The wait lets
            // that chop end before the tree is replaced.
            stand({0, 0, 0, 0, 0});
            prince->CutTree(false);
            seconds(0.5f);
        }
        stand(c.tree);
        world().counters().clear();
        prince->CutTree(c.pressLeft);
        // The hit comes within the drop; 0.05 s later the game freezes for 0.15 s of real time.
        int f = 0;
        // The limit of 30 frames ends the loop if no hit comes, and the assertion below then
        // reports it.
        while (!prince->isHit && f < 30) {
            frames(1);
            ++f;
        }
        ASSERT_TRUE(prince->isHit);
        EXPECT_FALSE(buttons->activeSelf());
        EXPECT_FLOAT_EQ(flash->color.a, 0.1f);
        int before = 0;
        // This counts the frames from the hit to the freeze: 0.05 s is 3 of them, with one allowed
        // either way.
        while (world().time().timeScale() > 0.f && before < 10) {
            frames(1);
            ++before;
        }
        EXPECT_GE(before, 2);
        EXPECT_LE(before, 4);
        const float frozenAt = world().time().time();
        int frozen = 0;
        while (world().time().timeScale() == 0.f && frozen < 60) {
            // Frames go on while game time stands still, so the freeze must be timed by real time.
            // A wait in game time would never end.
            EXPECT_FLOAT_EQ(world().time().time(), frozenAt);
            frames(1);
            ++frozen;
        }
        EXPECT_NEAR(frozen, 9, 1);  // 0.15 s of real time at 60 frames a second

        // Presses while he is stunned do nothing, and nothing is kept for later.
        prince->CutTree(!c.pressLeft);
        // He still faces the side of the press that got him hit, so the new press did not even
        // turn him.
        EXPECT_EQ(prince->isLeft, c.pressLeft);
        EXPECT_FALSE(prince->canChain);

        // A branch type held back before the restart is placed right after its plain piece.
        tree->nextTrunkType = 2;
        seconds(3.2f);
        EXPECT_EQ(tree->score, 0);
        EXPECT_TRUE(tree->standingTypes().empty());
        EXPECT_FLOAT_EQ(flash->color.a, 0.1f);  // the stunned look outlasts the 3 s wait
        // About 5 s have passed since the freeze ended, and by now both the tree and the prince
        // must have recovered.
        seconds(1.6f);
        EXPECT_FALSE(prince->isHit);
        EXPECT_TRUE(Tree::canCut);
        EXPECT_TRUE(buttons->activeSelf());
        EXPECT_FLOAT_EQ(flash->color.a, 0.f);
        const std::vector<int> types = tree->standingTypes();
        ASSERT_EQ(types.size(), 5u);
        // The fresh tree begins with a plain piece again, which keeps the restart from hitting him
        // at once.
        EXPECT_EQ(types[0], 0);
        EXPECT_EQ(types[1], 2);
        EXPECT_EQ(tree->standingHeights(), (std::vector<float>{1.5f, 4.5f, 7.5f, 10.5f, 13.5f}));
        EXPECT_FLOAT_EQ(tree->transform().position().y, 0.f);
    }
}

TEST_F(LumberjackTest, LeavingInTheMiddleOfTheFreezeDoesNotLeaveTheGameFrozen) {
    build();
    // This is the layout of the falling branch from the test above, so one press to the left leads
    // to the hit and the freeze.
    stand({0, 1, 0, 2, 2});
    prince->CutTree(true);
    while (world().time().timeScale() > 0.f && world().time().frameCount() < 600) frames(1);
    ASSERT_FLOAT_EQ(world().time().timeScale(), 0.f);
    // The time scale belongs to the world and not to the prince, so he has to give it back as he
    // is switched off. No frame runs before the check.
    prince->gameObject().setActive(false);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
}

TEST_F(LumberjackTest, ACoinPieceThrowsTwoCoinsThatLandInTheWallet) {
    struct Case {
        int look, pool;
        int thrown;
    };
    // A plain look throws none; an exhausted pool skips the coins it has not got.
    for (const Case c : {Case{0, 6, 2}, Case{1, 6, 0}, Case{0, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.look) + " " + std::to_string(c.pool));
        build(c.pool);
        stand({0, 0, 0, 0, 0});
        // The look is normally drawn at random. Setting it by hand decides whether this piece
        // pays.
        lowest()->spriteType = c.look;
        prince->CutTree(true);
        // The coins are out as soon as CutTree returns. With a single coin in the pool only one is
        // thrown, and the chop goes on without the other.
        EXPECT_EQ(activeCoins(), c.thrown);
        seconds(3.f);
        EXPECT_EQ(activeCoins(), 0);
        EXPECT_EQ(world().settings().getInt("coin"), 10 + c.thrown);
        EXPECT_EQ(counterText->text(), std::to_string(10 + c.thrown));
    }
    // The controller is no longer reachable once it is gone.
    world().destroy(&controller->gameObject());
    frames(1);
    // instace is static and outlives the object, so it has to read as null once the controller is
    // destroyed.
    EXPECT_EQ(GameControllerPrincessLumberjack::instace.get(), nullptr);
}

TEST_F(LumberjackTest, TheCoinLookComesOnceInTwiceTheNumberOfLooks) {
    build();
    engine::GameObject* piece = tree->pooling->GetObjPool("0");
    ASSERT_NE(piece, nullptr);
    auto* trunk = piece->getComponent<Trunk>();
    auto* sprite = piece->getComponent<engine::SpriteRenderer>();
    int counts[4] = {0, 0, 0, 0};
    const int n = 8000;
    // Each switching on draws the look anew, so a single piece gives the whole sample.
    for (int i = 0; i < n; ++i) {
        piece->setActive(true);
        ASSERT_TRUE(trunk->spriteType >= 0 && trunk->spriteType < 4);
        EXPECT_EQ(sprite->sprite, trunk->sprites[static_cast<std::size_t>(trunk->spriteType)]);
        ++counts[trunk->spriteType];
        piece->setActive(false);
    }
    // Four looks make the coin's share 1 / (2 * 4) = 1/8, about 1000 of 8000. The tolerance of 120
    // is some four standard deviations.
    EXPECT_NEAR(counts[0] / static_cast<double>(n), 1.0 / 8, 0.015);
    // The remaining 7/8 is split evenly among three plain looks, 7/24 or about 0.29 each.
    for (int look = 1; look < 4; ++look) EXPECT_NEAR(counts[look] / static_cast<double>(n), 7.0 / 24, 0.03);
}

TEST_F(LumberjackTest, AChoppedPieceComesBackOpaqueWithItsBranchInPlace) {
    build();
    stand({0, 0, 0, 0, 0});
    prince->CutTree(false);  // he stands on the right, away from the branch to come
    seconds(0.5f);
    stand({1, 0, 0, 0, 0});
    Trunk* branchy = lowest();
    const engine::Vec3 home = branchy->Rama->localPosition();
    // The branch is knocked out of place on purpose. Otherwise the check for its return would pass
    // even if nothing had put it back.
    branchy->Rama->setLocalPosition({5, -5, 0});
    branchy->Rama->setLocalEulerAngles({0, 0, 60});
    prince->CutTree(false);
    seconds(0.5f);
    ASSERT_FALSE(branchy->gameObject().activeSelf());
    // The branch is already back in place while the piece lies unused in the pool, before anyone
    // takes it again.
    EXPECT_EQ(branchy->Rama->localPosition(), home);
    EXPECT_EQ(branchy->Rama->localEulerAngles(), engine::Vec3(0, 0, 0));
    branchy->gameObject().setActive(true);
    // The opacity is checked only after switching on, for the trunk and its branch separately, as
    // they have a renderer each.
    EXPECT_FLOAT_EQ(branchy->spriteRenderer->color.a, 1.f);
    EXPECT_FLOAT_EQ(branchy->spriteRendererBranch->color.a, 1.f);
}

}  // namespace
