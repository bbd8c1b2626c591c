/*
 * Spawns NPCs from templates and checks what each one is given before it wakes, where it lands and
 * how the spawner counts it. SetUp supplies a soldier template, one without a brain, a two-point
 * route and a spawner at (3, 0, 4). Some tests call SpawnNpc directly; the timed one sets the
 * limits first and then lets the world clock drive the spawning. Living and spawned totals are
 * separate: deaths and destruction lower only the first.
 */
#include "NpcTestSupport.h"
#include "platform/engine/Template.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/kit/WaypointRoute.h"

namespace npctest {
namespace {

using kit::SquadSpawner;

class SquadSpawnerTest : public KitNpcTest {
protected:
    void SetUp() override {
        // The template turns walkOnPatrol and standWatch on so that a spawned brain with both off
        // proves the spawner overrode them. Ten hit points let a single Hit(50) kill.
        soldier.SetData(
            {{"name", "Soldier"},
             {"components",
              {{{"type", "TestBrain"}, {"walkOnPatrol", true}, {"standWatch", true}, {"factionNum", 2}},
               {{"type", "NpcHealth"}, {"hitPoints", 10}}}}},
            "<soldier>");
        soldier.SetName("Soldier");
        noBrain.SetData({{"name", "Crate"}}, "<crate>");
        noBrain.SetName("Crate");
        engine::GameObject* routeGo = Make("Route");
        Make("W1", {1.0f, 0.0f, 0.0f}, routeGo);
        Make("W2", {2.0f, 0.0f, 0.0f}, routeGo);
        route = routeGo->AddComponent<kit::WaypointRoute>();
        spawner = Make("Spawner", {3.0f, 0.0f, 4.0f})->AddComponent<SquadSpawner>();
        spawner->npcTemplates = {&soldier};
        spawner->waypointRoute = route;
        spawner->firstWaypoint = 2;
    }

    engine::Template soldier;
    engine::Template noBrain;
    kit::WaypointRoute* route = nullptr;
    SquadSpawner* spawner = nullptr;
};

TEST_F(SquadSpawnerTest, SpawnedNpcIsConfiguredBeforeItWakesAndThenToldToSpawn) {
    engine::GameObject* go = spawner->SpawnNpc();
    ASSERT_NE(go, nullptr);
    auto* brain = go->GetComponent<TestBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_TRUE(go->IsActiveInHierarchy());
    // TestBrain copies the flag inside OnEnable, so a spawner that set it after activation would
    // leave false here.
    EXPECT_TRUE(brain->spawnedAtEnable) << "the brain knows it was spawned when it wakes";
    EXPECT_EQ(brain->spawnCalls, 1);
    EXPECT_EQ(brain->waypointRoute.Get(), route);
    EXPECT_EQ(brain->firstWaypoint, 2);
    EXPECT_FALSE(brain->walkOnPatrol);
    EXPECT_FALSE(brain->standWatch);
    EXPECT_FALSE(brain->huntPlayer);
    EXPECT_EQ(brain->SpawnerComponent.Get(), spawner);
    // The NPC must end up at the root, not under the temporary holder.
    EXPECT_EQ(go->transform().Parent(), nullptr);
    EXPECT_NEAR(glm::distance(go->transform().Position(), math::Vector3(3.0f, 0.0f, 4.0f)), 0.0f, 1e-5f);
    EXPECT_EQ(spawner->LivingCount(), 1);
    EXPECT_EQ(world.Find("Spawner (spawning)"), nullptr) << "the holder is gone";

    // The flag is read at each spawn, so changing it affects the next NPC.
    spawner->huntPlayer = true;
    auto* hunter = spawner->SpawnNpc()->GetComponent<TestBrain>();
    EXPECT_TRUE(hunter->huntPlayer);
    EXPECT_EQ(spawner->LivingCount(), 2);
}

TEST_F(SquadSpawnerTest, CountsLivingNpcsAndUsesSpawnPointsInTurn) {
    engine::GameObject* p1 = Make("P1", {10.0f, 0.0f, 0.0f});
    engine::GameObject* p2 = Make("P2", {20.0f, 0.0f, 0.0f});
    // The null entry takes no turn: three spawns land at x = 10, 20 and 10.
    spawner->spawnPoints = {p1, nullptr, p2};
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < 3; ++i) made.push_back(spawner->SpawnNpc());
    EXPECT_FLOAT_EQ(made[0]->transform().Position().x, 10.0f);
    EXPECT_FLOAT_EQ(made[1]->transform().Position().x, 20.0f);
    EXPECT_FLOAT_EQ(made[2]->transform().Position().x, 10.0f);
    EXPECT_EQ(spawner->LivingCount(), 3);

    made[0]->GetComponent<kit::NpcHealth>()->ApplyDamage(Hit(50.0f));
    EXPECT_EQ(spawner->LivingCount(), 2) << "a death leaves the count";
    world.DestroyImmediate(made[1]);
    EXPECT_EQ(spawner->LivingCount(), 1) << "so does a destroyed NPC";
    // Two of the three are gone, yet the running total stays at 3.
    EXPECT_EQ(spawner->SpawnedCount(), 3);
}

TEST_F(SquadSpawnerTest, SpawnsOnItsOwnUpToTheLivingLimitAndTheTotal) {
    spawner->spawnOnStart = true;
    spawner->maxLiving = 2;
    spawner->totalToSpawn = 3;
    // The first NPC comes with the opening step and the second one interval later, which is why
    // 1.05 s is enough.
    spawner->spawnInterval = 1.0f;
    world.Step();
    EXPECT_EQ(spawner->LivingCount(), 1);
    world.RunSeconds(1.05);
    EXPECT_EQ(spawner->LivingCount(), 2);
    world.RunSeconds(3.0);
    EXPECT_EQ(spawner->SpawnedCount(), 2) << "held back while two live";

    spawner->LivingNpcs()[0]->GetComponent<kit::NpcHealth>()->ApplyDamage(Hit(50.0f));
    world.RunSeconds(1.05);
    EXPECT_EQ(spawner->SpawnedCount(), 3);
    // This leaves one alive, below the limit of 2, so only the total of 3 can stop a fourth.
    spawner->LivingNpcs()[0]->GetComponent<kit::NpcHealth>()->ApplyDamage(Hit(50.0f));
    world.RunSeconds(3.0);
    EXPECT_EQ(spawner->SpawnedCount(), 3) << "the total is reached";
}

TEST_F(SquadSpawnerTest, BadTemplatesAreReportedAndLeaveNothingBehind) {
    spawner->npcTemplates = {};
    EXPECT_EQ(spawner->SpawnNpc(), nullptr);
    EXPECT_TRUE(world.log.Contains("no NPC template", true));

    // The null entry is passed over and the crate is tried, which is why the message names it.
    spawner->npcTemplates = {nullptr, &noBrain};
    EXPECT_EQ(spawner->SpawnNpc(), nullptr);
    EXPECT_TRUE(world.log.Contains("template \"Crate\" has no NpcBrain", true));
    world.Step();
    EXPECT_EQ(world.Find("Crate"), nullptr);
    EXPECT_EQ(world.Find("Spawner (spawning)"), nullptr);
    EXPECT_EQ(spawner->SpawnedCount(), 0);
}

}  // namespace
}  // namespace npctest
