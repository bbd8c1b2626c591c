/*
 * Runs a spawn trigger against two NPCs and a player double in a world stepped by hand. The first
 * step hides the listed NPCs; when the player is found inside the volume on a later step, they are
 * shown and, unless held, ordered to run to the player's position. SetUp leaves the player and
 * both NPCs outside the volume, so a test can still change the lists or the player's name before
 * that first step.
 */
#include "NpcTestSupport.h"
#include "platform/kit/SpawnTrigger.h"

namespace npctest {
namespace {

using kit::SpawnTrigger;

class SpawnTriggerTest : public KitNpcTest {
protected:
    void SetUp() override {
        player = MakePlayer({0.0f, 0.0f, -20.0f});
        a = MakeNpc("A", {0.0f, 0.0f, 30.0f});
        b = MakeNpc("B", {2.0f, 0.0f, 30.0f});
        engine::GameObject* volume = Make("Wave1", {0.0f, 1.0f, 0.0f});
        auto* box = volume->AddComponent<physics::BoxCollider>();
        // Centred at y = 1, the box covers x and z from -2 to 2 and y from 0 to 2, so the player
        // at z = -20 and the NPCs at z = 30 start well clear.
        box->size = {4.0f, 2.0f, 4.0f};
        box->isTrigger = true;
        trigger = volume->AddComponent<SpawnTrigger>();
        trigger->npcsToTrigger = {&a->gameObject(), &b->gameObject(), nullptr};
    }
    // The step is part of the move: the tests read the trigger's state right after this returns.
    void MovePlayer(math::Vector3 p) {
        player->transform().SetPosition(p);
        world.Step();
    }

    PlayerDouble* player = nullptr;
    TestBrain* a = nullptr;
    TestBrain* b = nullptr;
    SpawnTrigger* trigger = nullptr;
};

TEST_F(SpawnTriggerTest, HidesItsNpcsWhenTheSceneStartsAndShowsThemWhenThePlayerEnters) {
    EXPECT_EQ(trigger->WaveSize(), 3) << "empty entries count towards the wave";
    EXPECT_TRUE(a->gameObject().ActiveSelf()) << "still there while the scene wakes";
    world.Step();
    EXPECT_FALSE(a->gameObject().ActiveSelf());
    EXPECT_FALSE(b->gameObject().ActiveSelf());

    // Something that is not the player walks in: nothing happens.
    MakeWall("Crate", {0.0f, 1.0f, 10.0f}, {0.5f, 0.5f, 0.5f}, 10)
        ->transform()
        .SetPosition({0.0f, 1.0f, 0.0f});
    world.Step();
    EXPECT_FALSE(a->gameObject().ActiveSelf());
    EXPECT_FALSE(trigger->HasTriggered());

    const math::Vector3 spot{0.5f, 0.0f, 0.5f};
    MovePlayer(spot);
    EXPECT_TRUE(trigger->HasTriggered());
    for (TestBrain* npc : {a, b}) {
        SCOPED_TRACE(npc->gameObject().Name());
        EXPECT_TRUE(npc->gameObject().IsActiveInHierarchy());
        // One wake came before the trigger hid the NPC, the second when it was shown.
        EXPECT_EQ(npc->enableCount, 2) << "the brain woke again when shown";
        ASSERT_EQ(npc->orders.size(), 1u);
        EXPECT_EQ(npc->orders[0].first, spot) << "the wave runs to where the player stood";
        EXPECT_TRUE(npc->orders[0].second);
    }

    // Out and in again: the wave was revealed once.
    MovePlayer({0.0f, 0.0f, -20.0f});
    MovePlayer(spot);
    EXPECT_EQ(a->orders.size(), 1u);
}

TEST_F(SpawnTriggerTest, AHeldNpcIsShownButNotSent) {
    // B stays in npcsToTrigger as well, so holding withholds the order and not the reveal.
    trigger->npcsToHold = {&b->gameObject()};
    world.Step();
    MovePlayer({0.5f, 0.0f, 0.5f});
    EXPECT_TRUE(b->gameObject().IsActiveInHierarchy()) << "held soldiers still appear with their wave";
    EXPECT_TRUE(b->orders.empty()) << "and keep to their post";
    EXPECT_EQ(a->orders.size(), 1u) << "the others are sent as before";
    EXPECT_TRUE(trigger->Holds(b->gameObject()));
    EXPECT_FALSE(trigger->Holds(a->gameObject()));
}

TEST_F(SpawnTriggerTest, APlayerPartCountsAndADeadOrDestroyedNpcIsSkipped) {
    world.Step();
    // B was hidden by the step above, and its entry stays in the wave next to the null one.
    world.DestroyImmediate(&b->gameObject());
    // The player's collider sits on a child of the player object.
    engine::GameObject* feet = Make("Feet", {}, &player->gameObject());
    feet->transform().SetLocalPosition({});
    feet->AddComponent<physics::SphereCollider>()->radius = 0.2f;
    // With the capsule off, only the feet sphere can enter. At the origin it reaches 0.2 above the
    // floor of the box, and the trigger has to trace it back to its parent.
    player->gameObject().GetComponent<physics::CapsuleCollider>()->SetEnabled(false);
    MovePlayer({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(trigger->HasTriggered());
    EXPECT_TRUE(a->gameObject().ActiveSelf());
    EXPECT_EQ(a->orders.size(), 1u);
}

TEST_F(SpawnTriggerTest, WithoutAnFpsPlayerObjectAnyPlayerTargetCounts) {
    // The rename comes before the first step and leaves no object with the expected name, so the
    // double can only be recognised as an IPlayerTarget.
    player->gameObject().SetName("Someone");
    world.Step();
    MovePlayer({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(trigger->HasTriggered());
    EXPECT_TRUE(a->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace npctest
