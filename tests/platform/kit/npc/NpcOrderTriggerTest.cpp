/*
 * Tests a trigger volume that sends one NPC to a place when the player walks in. The fixture puts
 * a 3 x 2 x 3 trigger box at the origin, with the player and a following ally well outside it.
 * Moving a character and stepping the world produces the entry, while the second test calls Order
 * directly to see its result.
 */
#include "NpcTestSupport.h"
#include "platform/kit/NpcOrderTrigger.h"

namespace npctest {
namespace {

using kit::NpcOrderTrigger;

class NpcOrderTriggerTest : public KitNpcTest {
protected:
    void SetUp() override {
        player = MakePlayer({0.0f, 0.0f, -20.0f});
        ally = MakeNpc("Ally", {0.0f, 0.0f, -18.0f}, 1);
        ally->followPlayer = true;
        engine::GameObject* volume = Make("Door", {0.0f, 1.0f, 0.0f});
        auto* box = volume->AddComponent<physics::BoxCollider>();
        box->size = {3.0f, 2.0f, 3.0f};
        box->isTrigger = true;
        trigger = volume->AddComponent<NpcOrderTrigger>();
        trigger->npc = ally;
        trigger->destination = Make("Cover", {6.0f, 0.0f, 8.0f});
        // Lets the world run once with everybody outside, so that a later move into the box counts
        // as entering.
        world.Step();
    }
    PlayerDouble* player = nullptr;
    TestBrain* ally = nullptr;
    NpcOrderTrigger* trigger = nullptr;
};

TEST_F(NpcOrderTriggerTest, OrdersItsNpcOnceWhenThePlayerEnters) {
    ally->transform().SetPosition({0.0f, 0.0f, 0.0f});  // the NPC itself walking in does nothing
    world.Step();
    EXPECT_TRUE(ally->orders.empty());

    player->transform().SetPosition({0.0f, 0.0f, 0.0f});
    world.Step();
    ASSERT_EQ(ally->orders.size(), 1u);
    EXPECT_EQ(ally->orders[0].first, math::Vector3(6.0f, 0.0f, 8.0f));
    EXPECT_TRUE(ally->orders[0].second);
    EXPECT_FALSE(ally->followPlayer);
    // The NPC stops following but keeps a note that it did.
    EXPECT_TRUE(ally->followed);
    EXPECT_TRUE(ally->orderedMove);

    // Walks the player out and in again. The second entry must add no order, since the trigger is
    // spent after the first.
    player->transform().SetPosition({0.0f, 0.0f, -20.0f});
    world.Step();
    player->transform().SetPosition({0.0f, 0.0f, 0.0f});
    world.Step();
    EXPECT_EQ(ally->orders.size(), 1u);
}

TEST_F(NpcOrderTriggerTest, ADeadNpcIsNotOrderedAndAnEmptyDestinationMeansTheTrigger) {
    // Far more than the NPC can take, so Order finds it dead and returns false.
    ally->GetComponent<kit::NpcHealth>()->ApplyDamage(Hit(1000.0f));
    EXPECT_FALSE(trigger->Order());
    EXPECT_TRUE(ally->orders.empty());

    TestBrain* other = MakeNpc("Other", {}, 1);
    trigger->npc = other;
    trigger->destination = nullptr;
    trigger->runToPosition = false;
    EXPECT_TRUE(trigger->Order());
    ASSERT_EQ(other->orders.size(), 1u);
    // With no destination the NPC is sent to the trigger's own position, one metre up.
    EXPECT_EQ(other->orders[0].first, math::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(other->orderedMove) << "a walk-back order only moves the post";
    EXPECT_EQ(other->startPosition, math::Vector3(0.0f, 1.0f, 0.0f));
}

}  // namespace
}  // namespace npctest
