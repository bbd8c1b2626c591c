/*
 * Builds a complete level as JSON, with a mission object, a drone, the shipped player rig and two
 * waypoint routes, loads it into the fixture's world and reads the live components back.
 * LevelScene puts the objects that search ahead of the ones they search for, so the load has to
 * cope with a target that wakes later. The tests then look at field values, found references and
 * methods fetched by name, and at a load that must fail because one field has the wrong type. Each
 * test gets a fresh world in which the player types are already registered by the base fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "PlayerTestSupport.h"
#include "support/ResultCheck.h"

namespace playertest {
namespace {

using nlohmann::json;

// The components and children are taken by value and moved into the result, so a caller can pass
// temporaries or nest further Obj calls without extra copies.
json Obj(const std::string& name, Vector3 at, json components, json children = json::array()) {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

// A level scene as the content would hold it: the shipped player rig, with the camera's numbers the
// test reads back. The mission object and the follower come before what they look for, so they wake
// before it.
json LevelScene(engine::World& world, json walkFields = json::object()) {
    // No player or route is named here, so the component has to find both by itself.
    json walk = {{"type", "PlayerAutoMovement"},
                 {"distanceThreshold", 2.0},
                 {"lookSpeed", 1.0},
                 {"currentWaypoint", 1}};
    // Caller fields go in last and overwrite the defaults: {"lookSpeed": "fast"} replaces 1.0,
    // while the default empty object leaves the four entries as they are.
    for (const auto& [k, v] : walkFields.items()) walk[k] = v;
    const engine::Result<json> rig =
        testsupport::PlayerRigObject(world, {{"Look Pivot/Main Camera:CameraControl.camSmoothSpeed", 0.1},
                                             {"Look Pivot/Main Camera:CameraControl.landTime", 0.5},
                                             {"Look Pivot/Main Camera:CameraControl.landAmt", 10.0},
                                             {"Look Pivot/Main Camera:CameraControl.viewUnderwater", true}});
    // A rig that fails to build is reported without stopping the function; ValueOr then puts an
    // empty object in its place so that the scene can still be assembled.
    EXPECT_TRUE(rig.Ok()) << rig.Error();
    return {{"kind", "scene"},
            {"objects",
             {Obj("Level", {0, 0, 0}, {walk}),
              Obj("Drone", {0, 5, 0},
                  {{{"type", "FollowWaypoints"},
                    {"waypointRoute", "/Loop"},
                    {"speed", 2.0},
                    {"rotationSpeed", 1.0},
                    {"distanceThreshold", 0.3}}}),
              rig.ValueOr(json::object()),
              Obj("PlayerWaypoints", {0, 0, 0}, {{{"type", "WaypointRoute"}}},
                  {Obj("WP0", {0, 1, 4}, json::array()), Obj("WP1", {0, 1, 12}, json::array())}),
              Obj("Loop", {0, 0, 0}, {{{"type", "WaypointRoute"}}},
                  {Obj("L0", {-5, 5, 0}, json::array()), Obj("L1", {5, 5, 0}, json::array())})}}};
}

class PlayerSceneTest : public PlayerTest {};

TEST_F(PlayerSceneTest, LoadsTheFieldsAndFindsWhatIsLaterInTheScene) {
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(LevelScene(world), "Level1")));
    // One frame is run before the checks, so that references looked up after waking have had their
    // chance as well.
    world.Step();
    EXPECT_EQ(world.log.ErrorCount(), 0)
        << (world.log.Entries().empty() ? "" : world.log.Entries().front().text);

    auto* walk = world.Find("Level")->GetComponent<player::PlayerAutoMovement>();
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(walk->distanceThreshold, 2.0f);
    EXPECT_FLOAT_EQ(walk->lookSpeed, 1.0f);
    EXPECT_EQ(walk->currentWaypoint, 1);
    // Both targets stand later in the object list than "Level", so these two lines show that the
    // order of waking does not matter.
    EXPECT_EQ(walk->player.Get(), world.Find("FPS Player")->GetComponent<kit::PlayerCharacter>());
    EXPECT_EQ(walk->waypointRoute.Get(), world.Find("PlayerWaypoints")->GetComponent<kit::WaypointRoute>());

    auto* cam = player::CameraControl::Main(world);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->playerObj.Get(), world.Find("FPS Player"));
    EXPECT_FLOAT_EQ(cam->camSmoothSpeed, 0.1f);
    EXPECT_FLOAT_EQ(cam->landTime, 0.5f);
    EXPECT_FLOAT_EQ(cam->landAmt, 10.0f);
    EXPECT_TRUE(cam->viewUnderwater);
    EXPECT_FALSE(cam->thirdPersonActive);
    EXPECT_EQ(cam->currentDistance, 0.0f);

    auto* drone = world.Find("Drone")->GetComponent<player::FollowWaypoints>();
    ASSERT_TRUE(drone);
    EXPECT_FLOAT_EQ(drone->speed, 2.0f);
    EXPECT_FLOAT_EQ(drone->rotationSpeed, 1.0f);
    EXPECT_FLOAT_EQ(drone->distanceThreshold, 0.3f);
    EXPECT_EQ(drone->waypointRoute->Count(), 2) << "the route's children, though it woke after the drone";

    // The walk's methods can be bound from scene data.
    const engine::TypeInfo* type = world.types.Find("PlayerAutoMovement");
    ASSERT_TRUE(type);
    const engine::MethodInfo* go = type->FindMethod("GoToNextDest");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->arg, engine::BoundArg::Kind::Float);
    EXPECT_TRUE(type->FindMethod("LookAtFirstDest"));
    EXPECT_TRUE(world.types.Find("FollowWaypoints")->FindMethod("RandomizeStartingPoint"));
    // The argument's kind must match the Float the method declares; its number keeps the default.
    engine::BoundArg none;
    none.kind = engine::BoundArg::Kind::Float;
    go->invoke(*walk, none);
    // The move lock serves as the visible sign that the invoked method really started a walk.
    world.RunSeconds(0.2);
    EXPECT_TRUE(world.Find("FPS Player")->GetComponent<kit::InputLocks>()->IsMoveLocked())
        << "walking to waypoint 1";
}

TEST_F(PlayerSceneTest, ABadFieldValueFailsTheLoadNamingIt) {
    const engine::Result<void> loaded =
        world.LoadSceneFromData(LevelScene(world, {{"lookSpeed", "fast"}}), "Level1");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("lookSpeed"), std::string::npos) << loaded.Error();
}

TEST_F(PlayerSceneTest, RegisteringTwiceChangesNothing) {
    // The fixture's constructor has registered the types once, so the call below is the second; a
    // field list that grew would show up in the count.
    const std::size_t fields = world.types.Find("CameraControl")->fields.size();
    player::RegisterTypes(world);
    EXPECT_EQ(world.types.Find("CameraControl")->fields.size(), fields);
}

}  // namespace
}  // namespace playertest
