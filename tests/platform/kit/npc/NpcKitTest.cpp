/*
 * Loads scenes from JSON and checks that the kit's components arrive with their values and their
 * references to each other. It also checks that a value of the wrong type fails the load with the
 * field's name, and that registering the types again adds nothing. The scene mixes kit types with
 * the TestBrain double, so the double must be registered under that name before the load.
 */
#include "NpcTestSupport.h"
#include "platform/kit/KitTypes.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/kit/WaypointRoute.h"
#include "support/ResultCheck.h"

namespace npctest {
namespace {

// Adds nothing to the base and only gives these tests a suite name of their own.
class NpcKitTest : public KitNpcTest {};

TEST_F(NpcKitTest, SceneDataBuildsAWaveWithItsNpcAndTheRoster) {
    // References are written as scene paths such as "/Route". The head zone names its own parent,
    // and the wave names a soldier outside its branch, so links must work across the whole tree.
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "NPC Manager"}, {"components", {{{"type", "NpcRoster"}}}}},
          {{"name", "Route"},
           {"components", {{{"type", "WaypointRoute"}}}},
           {"children",
            {{{"name", "W1"}, {"position", {1, 0, 0}}}, {{"name", "W2"}, {"position", {2, 0, 0}}}}}},
          {{"name", "Soldier"},
           {"layer", kNpcBodyLayer},
           {"components",
            {{{"type", "TestBrain"},
              {"factionNum", 3},
              {"eyeHeight", 1.5},
              {"sneakRangeMod", 0.5},
              {"waypointRoute", "/Route"},
              {"firstWaypoint", 2}},
             {{"type", "NpcHealth"}, {"hitPoints", 80}, {"removeBody", true}},
             {{"type", "NpcGun"}, {"damage", 12}, {"burstShots", 3}, {"spread", 2.5}}}},
           {"children",
            {{{"name", "Head"},
              {"layer", kHitZoneLayer},
              {"components",
               {{{"type", "SphereCollider"}, {"radius", 0.2}},
                {{"type", "HitZone"}, {"damageMultiplier", 2.5}, {"health", "/Soldier"}}}}}}}},
          {{"name", "PlayerWaypoints"},
           {"children",
            {{{"name", "Wave1"},
              {"components",
               {{{"type", "BoxCollider"}, {"isTrigger", true}},
                {{"type", "SpawnTrigger"}, {"npcsToTrigger", {"/Soldier", nullptr}}}}}}}}},
          {{"name", "Spawner"},
           {"components",
            {{{"type", "SquadSpawner"},
              {"waypointRoute", "/Route"},
              {"maxLiving", 4},
              {"huntPlayer", true}}}}}}}};
    // Everything below uses the results of Find without a null check, so a failed load has to end
    // the test here.
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Arena")));

    auto* brain = world.Find("Soldier")->GetComponent<TestBrain>();
    EXPECT_EQ(brain->factionNum, 3);
    EXPECT_FLOAT_EQ(brain->eyeHeight, 1.5f);
    EXPECT_FLOAT_EQ(brain->sneakRangeMod, 0.5f);
    // The path names a game object, but the field holds a component, so loading has to pick the
    // WaypointRoute on that object.
    EXPECT_EQ(brain->waypointRoute.Get(), world.Find("Route")->GetComponent<kit::WaypointRoute>());
    EXPECT_EQ(brain->firstWaypoint, 2);
    // One waypoint for each child of Route, W1 and W2.
    EXPECT_EQ(brain->waypointRoute->Count(), 2);
    EXPECT_FLOAT_EQ(world.Find("Soldier")->GetComponent<kit::NpcHealth>()->hitPoints, 80.0f);
    auto* gun = world.Find("Soldier")->GetComponent<kit::NpcGun>();
    EXPECT_EQ(gun->burstShots, 3);
    auto* zone = world.Find("/Soldier/Head")->GetComponent<kit::HitZone>();
    EXPECT_FLOAT_EQ(zone->damageMultiplier, 2.5f);
    EXPECT_EQ(zone->Health(), world.Find("Soldier")->GetComponent<kit::NpcHealth>());
    auto* wave = world.Find("/PlayerWaypoints/Wave1")->GetComponent<kit::SpawnTrigger>();
    // The list holds the soldier and a null, and the null entry counts towards the size.
    EXPECT_EQ(wave->WaveSize(), 2);
    EXPECT_TRUE(world.Find("Spawner")->GetComponent<kit::SquadSpawner>()->huntPlayer);
    EXPECT_NE(kit::NpcRoster::Find(world), nullptr);
}

TEST_F(NpcKitTest, BadFieldValuesFailTheLoadNamingTheField) {
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects", {{{"name", "Npc"}, {"components", {{{"type", "NpcBrain"}, {"factionNum", "two"}}}}}}}};
    const engine::Result<void> loaded = world.LoadSceneFromData(scene, "Bad");
    EXPECT_FALSE(loaded);
    // A bare failure is not enough: the message must lead the scene's author to the wrong field.
    EXPECT_NE(loaded.Error().find("factionNum"), std::string::npos) << loaded.Error();
}

TEST_F(NpcKitTest, RegisteringTwiceChangesNothing) {
    // The names are counted before the extra call, so an equal count afterwards means that the kit
    // types were already there and none was added twice.
    const std::size_t before = world.types.Names().size();
    kit::RegisterTypes(world);
    EXPECT_EQ(world.types.Names().size(), before);
    for (const char* name : {"NpcBrain", "NpcRoster", "NpcHealth", "HitZone", "NpcGun", "SquadSpawner",
                             "WaypointRoute", "SpawnTrigger", "NpcOrderTrigger"})
        EXPECT_NE(world.types.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace npctest
