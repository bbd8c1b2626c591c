/*
 * Tests how the roster picks a target for an NPC and how it passes on a group move order. A lookup
 * returns nothing to the test: it writes the choice into the asking NPC's target fields, and these
 * keep their value until something changes them. The tests therefore clear them where an old
 * target could pass for a new one. The player stands 1000 m away by default, so he takes no part
 * in a lookup unless a test moves him or the NPC hunts him.
 */
#include "NpcTestSupport.h"

namespace npctest {
namespace {

using kit::NpcBrain;
using kit::NpcRoster;

class NpcRosterTest : public KitNpcTest {
protected:
    void SetUp() override {
        roster = MakeRoster();
        player = MakePlayer({0.0f, 0.0f, 1000.0f});  // far away unless a test moves him
        player->height = 2.0f;
    }
    // The position is also the NPC's place for distance checks, and the order of calls sets the
    // roster order, which decides ties. Use MakeNpc directly for an NPC that must not know the
    // player.
    TestBrain* Registered(const std::string& name, math::Vector3 position, int faction) {
        TestBrain* b = MakeNpc(name, position, faction);
        b->playerObj = &player->gameObject();
        roster->Register(b);
        return b;
    }
    void PlacePlayer(math::Vector3 p) { player->transform().SetPosition(p); }
    void LookUp(TestBrain& npc, float range = 30.0f) {
        // Searches from the NPC's own position with its own faction, as the NPC itself would ask.
        roster->FindClosestTarget(npc.gameObject(), npc, npc.transform().Position(), range, npc.factionNum);
    }

    NpcRoster* roster = nullptr;
    PlayerDouble* player = nullptr;
};

TEST_F(NpcRosterTest, RegisterKeepsOrderAndOneEntryPerNpc) {
    TestBrain* a = Registered("A", {}, 1);
    TestBrain* b = Registered("B", {}, 1);
    // Neither a second registration nor a null may add an entry, so the list stays at A and B.
    roster->Register(a);
    roster->Register(nullptr);
    EXPECT_EQ(roster->Npcs(), (std::vector<NpcBrain*>{a, b}));
    roster->Unregister(a);
    roster->Unregister(a);
    EXPECT_EQ(roster->Npcs(), (std::vector<NpcBrain*>{b}));
    // Destroyed without Unregister, so the roster itself has to notice that the NPC is gone.
    world.DestroyImmediate(&b->gameObject());
    EXPECT_EQ(roster->Count(), 0) << "a destroyed NPC reads as gone";
    EXPECT_EQ(NpcRoster::Find(world), roster);
}

TEST_F(NpcRosterTest, ProposesTheNearestHostileNpcByTheFactionTable) {
    struct Case {
        int own;
        int other;
        bool hostile;
    };
    // Factions 1, 2 and 3 are hostile to each other but not to themselves. Faction 3 also attacks
    // the unlisted 7, while 0 and 4 attack neither of the factions they meet here.
    const std::vector<Case> cases = {
        {1, 1, false}, {1, 2, true}, {1, 3, true},  {2, 1, true}, {2, 2, false}, {2, 3, true},
        {3, 1, true},  {3, 2, true}, {3, 3, false}, {3, 7, true}, {0, 2, false}, {4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " vs " << c.other);
        TestBrain* self = Registered("Self", {}, c.own);
        TestBrain* other = Registered("Other", {0.0f, 0.0f, 10.0f}, c.other);
        // Different from the 1.35 expected below, so an aim taken from the eye height would be
        // noticed.
        other->eyeHeight = 1.25f;
        LookUp(*self);
        if (c.hostile) {
            EXPECT_EQ(self->target.Get(), &other->gameObject());
            EXPECT_EQ(self->TargetAIComponent.Get(), other);
            // Aimed at the chest: a quarter of the 1.8 m capsule above its centre at 0.9 m, below the
            // eyes (and the head zone around them).
            EXPECT_FLOAT_EQ(self->targetEyeHeight, 1.35f);
            EXPECT_NEAR(glm::distance(self->lastVisibleTargetPosition, math::Vector3(0.0f, 1.35f, 10.0f)),
                        0.0f, 1e-5f);
        } else {
            EXPECT_TRUE(self->target.IsEmpty());
            EXPECT_TRUE(self->TargetAIComponent.IsEmpty());
        }
        // Both NPCs leave before the next case, or they would stand in its lookup as extra
        // candidates.
        roster->Unregister(self);
        roster->Unregister(other);
        world.DestroyImmediate(&self->gameObject());
        world.DestroyImmediate(&other->gameObject());
    }
}

TEST_F(NpcRosterTest, NearestWinsTiesKeepRosterOrderAndRangeIsStrict) {
    TestBrain* self = Registered("Self", {}, 2);
    // Registered before the two at 8 m but standing at 20 m, so distance has to win over roster
    // order. Between the two equal ones the earlier entry wins.
    TestBrain* far = Registered("Far", {0.0f, 0.0f, 20.0f}, 1);
    TestBrain* tieFirst = Registered("TieFirst", {8.0f, 0.0f, 0.0f}, 1);
    TestBrain* tieSecond = Registered("TieSecond", {-8.0f, 0.0f, 0.0f}, 1);
    LookUp(*self);
    EXPECT_EQ(self->TargetAIComponent.Get(), tieFirst);

    roster->Unregister(tieFirst);
    roster->Unregister(tieSecond);
    // Cleared by hand, as the next lookup finds nobody and the old target would otherwise hide
    // that.
    self->target = nullptr;
    self->TargetAIComponent = nullptr;
    LookUp(*self, 20.0f);  // exactly at the range: not taken
    EXPECT_TRUE(self->target.IsEmpty());
    // One centimetre more and the NPC at 20 m is inside.
    LookUp(*self, 20.01f);
    EXPECT_EQ(self->TargetAIComponent.Get(), far);
}

TEST_F(NpcRosterTest, PlayerRangeShrinksWithStanceUntilHeard) {
    struct Case {
        const char* name;
        bool crouching;
        bool prone;
        // A player who was heard is judged by the full 30 m, whatever his stance.
        bool heard;
        float distance;
        bool proposed;
    };
    // Range 30 with the default sneakRangeMod 0.4: 12 m crouching, 9 m prone.
    const std::vector<Case> cases = {
        {"standing near the range", false, false, false, 29.9f, true},
        {"standing at the range", false, false, false, 30.0f, false},
        {"crouching inside 12 m", true, false, false, 11.9f, true},
        {"crouching beyond 12 m", true, false, false, 12.1f, false},
        {"prone inside 9 m", false, true, false, 8.9f, true},
        {"prone beyond 9 m", false, true, false, 9.1f, false},
        {"crouching and prone counts as crouching", true, true, false, 11.9f, true},
        {"crouching beyond 12 m, heard", true, false, true, 29.0f, true},
        {"prone beyond 9 m, heard", false, true, true, 29.0f, true},
    };
    TestBrain* self = Registered("Self", {}, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a target from the case before could make a case pass that proposes nobody.
        self->target = nullptr;
        self->heardPlayer = c.heard;
        player->crouching = c.crouching;
        player->prone = c.prone;
        PlacePlayer({0.0f, 0.0f, c.distance});
        LookUp(*self);
        EXPECT_EQ(self->target.Get() == &player->gameObject(), c.proposed);
        if (c.proposed) {
            // A quarter of the height of 2 that SetUp gives the player.
            EXPECT_FLOAT_EQ(self->targetEyeHeight, 0.5f);
        }
    }
}

TEST_F(NpcRosterTest, PlayerIsPreferredOnlyWhenStrictlyNearerThanTheNearestHostile) {
    TestBrain* self = Registered("Self", {}, 3);
    TestBrain* enemy = Registered("Enemy", {0.0f, 0.0f, 10.0f}, 1);
    PlacePlayer({10.0f, 0.0f, 0.0f});
    LookUp(*self);
    EXPECT_EQ(self->TargetAIComponent.Get(), enemy) << "equal distance: the NPC wins";

    PlacePlayer({9.9f, 0.0f, 0.0f});
    // The target fields are left as they are on purpose: the lookup itself has to drop the NPC
    // chosen before.
    LookUp(*self);
    EXPECT_EQ(self->target.Get(), &player->gameObject());
    EXPECT_TRUE(self->TargetAIComponent.IsEmpty()) << "the player as target clears the NPC target";
}

TEST_F(NpcRosterTest, FactionOneTakesThePlayerOnlyWhenHunting) {
    TestBrain* self = Registered("Self", {}, 1);
    // Only 5 m away and standing, so nothing but the faction rule keeps him from being chosen.
    PlacePlayer({0.0f, 0.0f, 5.0f});
    LookUp(*self);
    EXPECT_TRUE(self->target.IsEmpty());

    self->huntPlayer = true;
    // Far beyond the lookup's range of 30, while the enemy added below stands at 3 m. Both would
    // decide against the player if the NPC were not hunting.
    PlacePlayer({0.0f, 0.0f, 500.0f});  // a hunter takes him at any distance, over any NPC
    Registered("Enemy", {0.0f, 0.0f, 3.0f}, 2);
    LookUp(*self);
    EXPECT_EQ(self->target.Get(), &player->gameObject());
}

TEST_F(NpcRosterTest, HiddenAndDeadNpcsAreNotProposed) {
    TestBrain* self = Registered("Self", {}, 2);
    TestBrain* hidden = Registered("Hidden", {0.0f, 0.0f, 2.0f}, 1);
    TestBrain* dead = Registered("Dead", {0.0f, 0.0f, 3.0f}, 1);
    // The first NPC is out through its inactive object, the second through its disabled brain, the
    // state a death leaves behind. Both stand nearer than the player at 10 m, so either one would
    // win if it were counted.
    hidden->gameObject().SetActive(false);
    dead->SetEnabled(false);
    PlacePlayer({0.0f, 0.0f, 10.0f});
    LookUp(*self);
    EXPECT_EQ(self->target.Get(), &player->gameObject()) << "neither shields the player";
}

TEST_F(NpcRosterTest, WithoutAPlayerOnlyNpcsAreProposed) {
    // Made without Registered, which would give it the player's object.
    TestBrain* self = MakeNpc("Self", {}, 2);
    // A hunter without a player to hunt has to fall back on the nearest hostile NPC.
    self->huntPlayer = true;
    roster->Register(self);
    TestBrain* enemy = Registered("Enemy", {0.0f, 0.0f, 4.0f}, 1);
    LookUp(*self);
    EXPECT_EQ(self->TargetAIComponent.Get(), enemy);
}

TEST_F(NpcRosterTest, GroupMoveOrderSendsFollowersAndMoversAndTheFirstSaysALine) {
    const audio::AudioClip* line1 = Clip(300.0f);
    const audio::AudioClip* line2 = Clip(350.0f);
    struct Npc {
        const char* name;
        int faction;
        bool follow;
        bool ordered;
        bool leads;
        bool alive;
        bool gets;
    };
    // Only Follower and Mover get the order. Idle neither follows nor moves on an order, the enemy
    // is of another faction, the leader leads the player himself, and the dead one is disabled.
    const std::vector<Npc> npcs = {
        {"Idle", 1, false, false, false, true, false}, {"Enemy follower", 2, true, false, false, true, false},
        {"Leader", 1, true, false, true, true, false}, {"Follower", 1, true, false, false, true, true},
        {"Mover", 1, false, true, false, true, true},  {"Dead follower", 1, true, false, false, false, false},
    };
    // Kept in the order of the table, so one index serves both lists below.
    std::vector<TestBrain*> brains;
    for (const Npc& n : npcs) {
        TestBrain* b = Registered(n.name, {}, n.faction);
        b->followPlayer = n.follow;
        b->orderedMove = n.ordered;
        b->leadPlayer = n.leads;
        b->moveToFx1 = line1;
        b->moveToFx2 = line2;
        auto* voice = b->gameObject().AddComponent<audio::AudioSource>();
        voice->playOnAwake = false;
        b->vocalFx = voice;
        // A disabled brain stands for a dead NPC, which keeps its follow flag and must be skipped
        // all the same.
        if (!n.alive) b->SetEnabled(false);
        brains.push_back(b);
    }
    const math::Vector3 point{4.0f, 0.0f, 7.0f};
    EXPECT_EQ(roster->OrderGroupMove(point), 2);
    for (std::size_t i = 0; i < npcs.size(); ++i) {
        SCOPED_TRACE(npcs[i].name);
        TestBrain* b = brains[i];
        if (npcs[i].gets) {
            ASSERT_EQ(b->orders.size(), 1u);
            EXPECT_EQ(b->orders[0].first, point);
            EXPECT_TRUE(b->orders[0].second);
            EXPECT_TRUE(b->orderedMove);
            EXPECT_TRUE(b->cancelRotate);
            // The ordered point becomes the new post of the NPC.
            EXPECT_EQ(b->startPosition, point);
            // Mover never followed, but Follower did, so the order has to clear the flag.
            EXPECT_FALSE(b->followPlayer);
        } else {
            EXPECT_TRUE(b->orders.empty());
            EXPECT_EQ(b->followPlayer, npcs[i].follow);
        }
    }
    // Index 3 is Follower, the first in roster order to get the order, and index 4 is Mover, who
    // stays silent.
    EXPECT_TRUE(brains[3]->vocalFx->IsPlaying()) << "the first ordered NPC speaks";
    EXPECT_FALSE(brains[4]->vocalFx->IsPlaying());
    // Either of the two lines may be chosen, so only their sum is fixed.
    EXPECT_EQ(PlayedCount(line1) + PlayedCount(line2), 1);
    // Layers 0 and 10 are accepted as a surface to send the group to, and 11 is not.
    EXPECT_TRUE(NpcRoster::IsMoveOrderSurface(0));
    EXPECT_TRUE(NpcRoster::IsMoveOrderSurface(10));
    EXPECT_FALSE(NpcRoster::IsMoveOrderSurface(11));
}

}  // namespace
}  // namespace npctest
