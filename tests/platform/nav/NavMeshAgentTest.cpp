/*
 * Tests the agent component inside a running world: scenes are loaded with agents on objects, the
 * world is stepped, and the objects' transforms are checked along with the agents' own answers.
 * The component sits on top of the crowd, so some tests also look at the service's crowd to see
 * that joins, removals and settings reach it. Its path state differs from the crowd's: it counts
 * as having a path from the moment a destination is set and drops the path on arrival. Many tests
 * therefore wait for HasPath to turn false and then measure how far the object is from its goal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NavWorldFixture.h"

namespace nav::testing {
namespace {

using AgentWalk = NavWorld;

/// Runs frames until `done` holds or `seconds` of game time have passed; true when it held.
template <class Pred>
bool RunUntil(engine::World& world, float seconds, Pred done) {
    // `done` is asked before each step and once more after the last, so a condition that already
    // holds costs no frame and one met by the final step still counts. Seconds turn into frames at
    // 60 a second, 8 s being 480, which fits the plain Step but not longer frames.
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
        if (done()) return true;
        world.Step();
    }
    return done();
}

// ---- walking ----

TEST_F(AgentWalk, WalksRoundTheWallToItsDestinationMovingAndTurningItsObject) {
    // Start and goal face each other across the wall, so the agent has to walk east round its end
    // and back.
    LoadWalledFloor({AgentObject("Guard", {-5, 0, -5})});
    NavMeshAgent* agent = AgentAt("/Guard");
    ASSERT_TRUE(agent->IsOnNavMesh()) << Errors();
    engine::Transform& t = agent->transform();

    const Vector3 goal{-5, 0, 5};
    ASSERT_TRUE(agent->SetDestination(goal));
    // The search takes a few frames; the agent counts as having a path from the start.
    EXPECT_TRUE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), std::numeric_limits<float>::infinity());
    // The status stays Invalid until the search ends even though HasPath is true, so it means
    // little while PathPending holds.
    EXPECT_EQ(agent->GetPathStatus(), PathStatus::Invalid);

    bool wasFacingItsMotion = false;
    bool wasPastTheWallEnd = false;
    float planned = 0.0f;
    // HasPath turns false on arrival and ends the loop; the 12 s are only a limit for a walk of
    // about 25 m.
    for (int frame = 0; frame < 12 * 60 && agent->HasPath(); ++frame) {
        world.Step();
        const Vector3 p = t.Position();
        if (std::fabs(p.z) < fixtures::kWallHalfThickness + 0.3f) {
            ASSERT_GT(p.x, fixtures::kWallEndX + 0.3f) << "through the wall at frame " << frame;
        }
        // Remembers the crossing, since the agent is back at x = -5 when the loop ends.
        wasPastTheWallEnd = wasPastTheWallEnd || p.x > fixtures::kWallEndX;
        // Zero means not measured yet, so the length is taken once, in the first frame after the
        // search is done.
        if (planned == 0.0f && !agent->PathPending()) {
            EXPECT_EQ(agent->GetPathStatus(), PathStatus::Complete);
            planned = agent->RemainingDistance();
        }
        if (frame == 60) {
            // A second in, on the first leg (east, slightly north), the object faces the way it goes:
            // 70 degrees of turn from its start facing north, at 120 degrees a second.
            const Vector3 v = agent->Velocity();
            const Vector3 forward = t.Forward();
            ASSERT_GT(GroundSpeed(v), 3.0f);
            EXPECT_GT(v.x, 3.0f);
            // The dot product over the ground speed is the cosine of the angle between facing and
            // motion; 0.98 allows about 11 degrees. The turn itself takes 70 / 120 = 0.58 s, so it
            // is over by frame 60.
            wasFacingItsMotion = (forward.x * v.x + forward.z * v.z) / GroundSpeed(v) > 0.98f;
        }
    }
    EXPECT_TRUE(wasPastTheWallEnd);
    EXPECT_TRUE(wasFacingItsMotion);
    // Equals 22 m, while the straight line through the wall is 10 m, so a path that ignored the
    // wall would fail.
    EXPECT_GT(planned, 2.0f * (fixtures::kWallEndX + 5.0f));  // round the end, not straight across
    // Arrived: the path is dropped, the object stands at the destination, which is kept.
    EXPECT_FALSE(agent->HasPath());
    EXPECT_LT(Ground(t.Position(), goal), 0.15f);
    EXPECT_LT(agent->RemainingDistance(), 0.15f);
    EXPECT_LT(Ground(agent->Destination(), goal), 1e-3f);
    EXPECT_TRUE(agent->HasDestination());
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
}

TEST_F(AgentWalk, StopIsInstantAndResumeContinuesToTheStoredDestination) {
    LoadWalledFloor({AgentObject("Guard", {-8, 0, -8})});
    NavMeshAgent* agent = AgentAt("/Guard");
    const Vector3 goal{8, 0, -8};
    ASSERT_TRUE(agent->SetDestination(goal));
    world.RunFrames(60);
    ASSERT_GT(GroundSpeed(agent->Velocity()), 3.0f);

    agent->SetStopped(true);
    EXPECT_TRUE(agent->IsStopped());
    // Read without a step in between: the stop takes effect inside SetStopped, not on the next
    // frame.
    EXPECT_EQ(GroundSpeed(agent->Velocity()), 0.0f);
    EXPECT_FALSE(agent->HasPath());
    const Vector3 stoppedAt = agent->transform().Position();
    world.RunFrames(30);
    EXPECT_LT(Ground(agent->transform().Position(), stoppedAt), 1e-3f);
    // A stopped agent remembers a new destination without moving.
    const Vector3 next{8, 0, -4};
    ASSERT_TRUE(agent->SetDestination(next));
    world.RunFrames(30);
    EXPECT_LT(Ground(agent->transform().Position(), stoppedAt), 1e-3f);
    // Without a path the component measures in a straight line to the stored destination, so a
    // stopped agent still reports how far off it is.
    EXPECT_NEAR(agent->RemainingDistance(), glm::distance(stoppedAt, agent->Destination()), 0.05f);

    agent->SetStopped(false);
    // The new search has only just been asked for, yet the agent counts as having a path at once.
    // The wait below relies on this, or it would end before the first step.
    EXPECT_TRUE(agent->HasPath());
    EXPECT_TRUE(RunUntil(world, 8.0f, [&] { return !agent->HasPath(); }));
    EXPECT_LT(Ground(agent->transform().Position(), next), 0.15f);

    // A reset path forgets the destination: stopping and resuming then goes nowhere.
    ASSERT_TRUE(agent->SetDestination({-8, 0, -8}));
    world.RunFrames(30);
    agent->ResetPath();
    EXPECT_FALSE(agent->HasDestination());
    EXPECT_FALSE(agent->HasPath());
    world.RunFrames(60);  // brakes to a stand
    // This pair would restart the walk if the destination were still stored, as it did above.
    agent->SetStopped(true);
    agent->SetStopped(false);
    const Vector3 restAt = agent->transform().Position();
    world.RunFrames(30);
    EXPECT_LT(Ground(agent->transform().Position(), restAt), 1e-3f);
    // With no destination there is nothing to measure to, so the distance is 0.
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
}

TEST_F(AgentWalk, TimeScaleZeroFreezesAgents) {
    LoadWalledFloor({AgentObject("Guard", {-8, 0, -8})});
    NavMeshAgent* agent = AgentAt("/Guard");
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    world.RunFrames(30);
    world.time.SetTimeScale(0.0f);
    const Vector3 frozenAt = agent->transform().Position();
    world.RunFrames(60);
    // Compared exactly, since with no game time passing even a tiny drift would be wrong.
    EXPECT_EQ(agent->transform().Position(), frozenAt);
    world.time.SetTimeScale(1.0f);
    world.RunFrames(30);
    // The walk goes on without a new SetDestination, so the freeze must not have cost the agent
    // its destination.
    EXPECT_GT(Ground(agent->transform().Position(), frozenAt), 1.0f);
}

TEST_F(AgentWalk, SlowFramesAtAHighTimeScaleStillArriveAndGoRoundTheWall) {
    LoadWalledFloor({AgentObject("Guard", {-5, 0, -5})});
    NavMeshAgent* agent = AgentAt("/Guard");
    const Vector3 goal{-5, 0, 5};
    ASSERT_TRUE(agent->SetDestination(goal));
    // A quarter-second frame at four times speed: a whole game second per frame.
    world.time.SetTimeScale(4.0f);
    // At 3.5 m/s one such frame covers up to 3.5 m, seven times the wall's thickness. The walk of
    // about 25 m needs some 8 frames, so 20 leave ample room.
    for (int frame = 0; frame < 20 && agent->HasPath(); ++frame) {
        world.Step(0.25);
        const Vector3 p = agent->transform().Position();
        // Uses the bare wall without the 0.3 m margin of the normal-speed walk.
        if (std::fabs(p.z) < fixtures::kWallHalfThickness) {
            ASSERT_GT(p.x, fixtures::kWallEndX) << "through the wall at frame " << frame;
        }
    }
    EXPECT_FALSE(agent->HasPath());
    EXPECT_LT(Ground(agent->transform().Position(), goal), 0.15f);
}

// ---- placement ----

struct PlacementCase {
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    Vector3 at;
    // Height of the object above the mesh point its agent stands on.
    float baseOffset;
    bool isOnMesh;
    float expectedY;  // of the object once placed
};

// The leading `::` matters: inside `nav::testing` a bare `testing` would name this namespace
// instead of GoogleTest's.
class AgentPlacement : public NavWorld, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(AgentPlacement, SnapsNearTheMeshAndStaysPutFarFromIt) {
    const PlacementCase& c = GetParam();
    LoadWalledFloor({AgentObject("Guard", c.at, {{"baseOffset", c.baseOffset}})});
    NavMeshAgent* agent = AgentAt("/Guard");
    EXPECT_EQ(agent->IsOnNavMesh(), c.isOnMesh);
    // An agent that finds no mesh is logged once at load, by the path of its object; one that was
    // snapped is not logged.
    EXPECT_EQ(ErrorsWith("agent \"/Guard\" is not on the navigation mesh"), c.isOnMesh ? 0 : 1) << Errors();
    const Vector3 placed = agent->transform().Position();
    EXPECT_NEAR(placed.y, c.expectedY, 0.15f);
    // In these cases a snap changes only the height, and an object left off the mesh has not moved
    // at all.
    EXPECT_LT(Ground(placed, c.at), 0.05f);

    // Without a place on the mesh the agent refuses a destination rather than keeping it for
    // later.
    EXPECT_EQ(agent->SetDestination({5, 0, -5}), c.isOnMesh);
    world.RunFrames(60);
    if (!c.isOnMesh) {
        // Compared exactly: the component must not write to the transform of an object whose agent
        // is off the mesh.
        EXPECT_EQ(agent->transform().Position(), c.at);
        EXPECT_EQ(agent->Velocity(), Vector3(0.0f));
        EXPECT_FALSE(agent->HasPath());
        EXPECT_EQ(agent->RemainingDistance(), 0.0f);
        // The target has no mesh near it either; a warp to a good point does bring an agent back,
        // as a later test shows.
        EXPECT_FALSE(agent->Warp({0, 0, 40}));
    } else {
        EXPECT_GT(Ground(agent->transform().Position(), placed), 1.0f);
        // The offset has to hold while walking as well as at placement.
        EXPECT_NEAR(agent->transform().Position().y, c.baseOffset, 0.15f);
    }
}

// A height of 0.8 m is within reach of the snap and 5 m is not. With an offset of 1 an object at y
// = 1 already stands right, so it stays at that height.
INSTANTIATE_TEST_SUITE_P(
    Nav, AgentPlacement,
    ::testing::Values(PlacementCase{"OnTheFloor", {-5, 0, -5}, 0.0f, true, 0.0f},
                      PlacementCase{"AboveTheFloorIsSnappedDown", {-5, 0.8f, -5}, 0.0f, true, 0.0f},
                      PlacementCase{"BaseOffsetKeepsTheObjectAboveTheMesh", {-5, 1.0f, -5}, 1.0f, true, 1.0f},
                      PlacementCase{"FarAcross", {0, 0, 40}, 0.0f, false, 0.0f},
                      PlacementCase{"FarAbove", {-5, 5, -5}, 0.0f, false, 5.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentWalk, WarpAndMovingTheObjectPutTheAgentThere) {
    LoadWalledFloor({AgentObject("Guard", {-5, 0, -5})});
    NavMeshAgent* agent = AgentAt("/Guard");
    const Vector3 goal{-5, 0, 5};
    ASSERT_TRUE(agent->SetDestination(goal));
    world.RunFrames(20);

    // A warp across the wall lands at rest and heads on for the destination from there.
    ASSERT_TRUE(agent->Warp({-5, 0, 3}));
    EXPECT_LT(Ground(agent->transform().Position(), {-5, 0, 3}), 1e-3f);
    EXPECT_TRUE(RunUntil(world, 3.0f, [&] { return !agent->HasPath(); }));
    EXPECT_LT(Ground(agent->transform().Position(), goal), 0.15f);

    // Game code moving the object moves the agent too.
    agent->transform().SetPosition({2, 0, 7});
    // The component notices a moved transform during a step, so one is needed before looking at
    // the result.
    world.Step();
    EXPECT_LT(Ground(agent->transform().Position(), {2, 0, 7}), 0.2f);
    EXPECT_TRUE(agent->IsOnNavMesh());
    // Moving it far off the mesh takes it off, with a line, and it stays there.
    agent->transform().SetPosition({0, 0, 50});
    world.Step();
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(ErrorsWith("agent \"/Guard\" left the navigation mesh"), 1) << Errors();
    world.RunFrames(10);
    // Once off the mesh the agent leaves the object alone; it is not pulled back to where it last
    // stood.
    EXPECT_EQ(agent->transform().Position(), Vector3(0, 0, 50));
    // A warp back onto the mesh puts it on again.
    EXPECT_TRUE(agent->Warp({-5, 0, -5}));
    EXPECT_TRUE(agent->IsOnNavMesh());
}

// ---- life in the crowd ----

TEST_F(AgentWalk, DestroyingAnAgentMidWalkLeavesTheCrowdConsistent) {
    LoadWalledFloor({AgentObject("A", {-8, 0, -8}), AgentObject("B", {-8, 0, -6})});
    NavMeshAgent* a = AgentAt("/A");
    NavMeshAgent* b = AgentAt("/B");
    ASSERT_TRUE(a->SetDestination({8, 0, -8}));
    ASSERT_TRUE(b->SetDestination({8, 0, -6}));
    world.RunFrames(60);
    // Both agents must be in the crowd first, or the counts after the removal would prove nothing.
    ASSERT_EQ(service->GetCrowd()->AgentCount(), 2);

    // Destroying the object deletes its component, so `a` must not be used from here on. The
    // counts are read after a step, when the removal has taken effect in both the service and the
    // crowd.
    world.Destroy(&a->gameObject());
    world.Step();
    EXPECT_EQ(service->AgentCount(), 1);
    EXPECT_EQ(service->GetCrowd()->AgentCount(), 1);
    // The neighbour still has to finish its walk, which shows that removing one agent leaves the
    // other's path alone.
    EXPECT_TRUE(RunUntil(world, 8.0f, [&] { return !b->HasPath(); }));
    EXPECT_LT(Ground(b->transform().Position(), {8, 0, -6}), 0.15f);

    // The freed place takes a new agent, which walks like any other.
    NavMeshAgent* c = MakeAgent("C", {-8, 0, -8});
    ASSERT_TRUE(c->IsOnNavMesh());
    EXPECT_EQ(service->GetCrowd()->AgentCount(), 2);
    ASSERT_TRUE(c->SetDestination({-8, 0, -4}));
    EXPECT_TRUE(RunUntil(world, 4.0f, [&] { return !c->HasPath(); }));
    EXPECT_LT(Ground(c->transform().Position(), {-8, 0, -4}), 0.15f);

    // Disabling leaves the crowd and forgets the walk; enabling joins again where the object stands.
    c->SetEnabled(false);
    EXPECT_FALSE(c->IsOnNavMesh());
    EXPECT_EQ(service->GetCrowd()->AgentCount(), 1);
    c->SetEnabled(true);
    EXPECT_TRUE(c->IsOnNavMesh());
    // The destination belongs to the old stay in the crowd; game code has to set it again after
    // enabling.
    EXPECT_FALSE(c->HasDestination());
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
}

TEST_F(AgentWalk, AskedBeforeItsOwnOnEnableTheAgentJoinsAtOnce) {
    LoadWalledFloor();
    engine::GameObject* go = world.CreateGameObject("Npc");
    // Deactivated before the component is added, so the agent does not join while the object still
    // stands at its starting position.
    go->SetActive(false);
    go->transform().SetPosition({-5, 0, -5});
    NavMeshAgent* agent = go->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->IsOnNavMesh());  // the object is inactive: the agent is off
    agent->SetStopped(true);             // held until it joins
    go->SetActive(true);
    // Checked right after activation with no step, so the agent must join when asked rather than
    // on a later frame.
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->IsStopped());
    // Accepted while stopped: the agent stays put during the 30 frames below, which shows that the
    // early stop request reached the crowd.
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    world.RunFrames(30);
    EXPECT_LT(Ground(agent->transform().Position(), {-5, 0, -5}), 1e-3f);
    // One entry, so being asked early and then enabled did not register the agent twice.
    EXPECT_EQ(service->AgentCount(), 1);
}

// ---- settings at run time ----

TEST_F(AgentWalk, SpeedAccelerationAndRadiusChangesTakeEffect) {
    LoadWalledFloor({AgentObject("Guard", {-8, 0, -8}, {{"speed", 1.0}})});
    NavMeshAgent* agent = AgentAt("/Guard");
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    world.RunFrames(60);
    EXPECT_NEAR(GroundSpeed(agent->Velocity()), 1.0f, 0.05f);

    // These are plain fields, so writing them does nothing by itself; the agent passes them on to
    // the crowd during a following step.
    agent->speed = 5.0f;
    agent->acceleration = 60.0f;
    world.RunFrames(6);  // 4 m/s more at 60 m/s² takes 4 frames
    EXPECT_NEAR(GroundSpeed(agent->Velocity()), 5.0f, 0.1f);

    agent->radius = 0.8f;
    world.Step();
    EXPECT_FLOAT_EQ(service->GetCrowd()->Params(agent->CrowdId())->radius, 0.8f);

    // A bad value is refused once and the last good one stays.
    agent->radius = -1.0f;
    world.RunFrames(10);
    EXPECT_EQ(ErrorsWith("agent \"/Guard\" keeps its last good settings: radius -1"), 1) << Errors();
    EXPECT_FLOAT_EQ(service->GetCrowd()->Params(agent->CrowdId())->radius, 0.8f);
    // The refusal leaves the other settings in force as well: the agent still runs at 5 m/s.
    EXPECT_NEAR(GroundSpeed(agent->Velocity()), 5.0f, 0.1f);
    // A good value after a bad one is taken up again, so the refusal does not block later changes.
    agent->radius = 0.5f;
    world.Step();
    EXPECT_FLOAT_EQ(service->GetCrowd()->Params(agent->CrowdId())->radius, 0.5f);
}

struct ArrivalCase {
    const char* name;
    // Whether the agent slows down towards its end or keeps its full speed until the walk is over.
    bool autoBraking;
    // How far from the destination the walk ends and the path is dropped, in metres.
    float stoppingDistance;
    float minSpeedNearTheEnd;  // m/s, 0.6 m before the end
    float maxSpeedNearTheEnd;
    float stopsWithin;  // metres of the destination, at most
    float stopsBeyond;  // and at least
};

class AgentArrival : public NavWorld, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(AgentArrival, EndsItsWalkAsItsBrakingAndStoppingDistanceSay) {
    const ArrivalCase& c = GetParam();
    LoadWalledFloor({AgentObject(
        "Guard", {-8, 0, -8}, {{"autoBraking", c.autoBraking}, {"stoppingDistance", c.stoppingDistance}})});
    NavMeshAgent* agent = AgentAt("/Guard");
    const Vector3 goal{0, 0, -8};
    ASSERT_TRUE(agent->SetDestination(goal));
    // Negative means not sampled yet; a real speed cannot be below 0.
    float speedNearTheEnd = -1.0f;
    ASSERT_TRUE(RunUntil(world, 6.0f, [&] {
        const float left = Ground(agent->transform().Position(), goal);
        // Samples in the first frame that finds the agent within 0.6 m of where its walk ends: at
        // 0.6 m for a stopping distance of 0 and at 2.6 m for one of 2.
        if (speedNearTheEnd < 0.0f && left < c.stoppingDistance + 0.6f)
            speedNearTheEnd = GroundSpeed(agent->Velocity());
        return !agent->HasPath();
    }));
    EXPECT_GE(speedNearTheEnd, c.minSpeedNearTheEnd);
    EXPECT_LE(speedNearTheEnd, c.maxSpeedNearTheEnd);
    world.RunFrames(60);  // whatever braking there is ends
    const float left = Ground(agent->transform().Position(), goal);
    EXPECT_LE(left, c.stopsWithin);
    EXPECT_GE(left, c.stopsBeyond);
    EXPECT_LT(GroundSpeed(agent->Velocity()), 0.05f);
    EXPECT_FALSE(agent->HasPath());
    // Ending the walk drops the path but not the destination, even when the agent stops short of
    // it.
    EXPECT_TRUE(agent->HasDestination());
}

// Without braking a frame at 3.5 m/s covers 0.058 m, so the agent stops at most that far inside
// the 2 m, between 1.94 and 2.0. With braking it ends near 2.0 - 0.77 = 1.23 m, hence the bounds
// 1.0 and 1.4.
INSTANTIATE_TEST_SUITE_P(
    Nav, AgentArrival,
    ::testing::Values(ArrivalCase{"BrakesIntoTheDestination", true, 0.0f, 0.0f, 2.8f, 0.15f, 0.0f},
                      ArrivalCase{"RunsFlatOutToTheDestination", false, 0.0f, 3.4f, 3.6f, 0.15f, 0.0f},
                      ArrivalCase{"StopsDeadAtTheStoppingDistance", false, 2.0f, 3.4f, 3.6f, 2.0f, 1.9f},
                      // 3.5 m/s braking at 8 m/s² runs on for 0.77 m.
                      ArrivalCase{"BrakesFromTheStoppingDistance", true, 2.0f, 3.4f, 3.6f, 1.4f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- scene data ----

TEST_F(AgentWalk, SceneDataSetsEveryFieldAndBadValuesFailTheLoad) {
    LoadWalledFloor({AgentObject("Guard", {-5, 0, -5},
                                 {{"speed", 6.0},
                                  {"acceleration", 60.0},
                                  {"angularSpeed", 240.0},
                                  {"radius", 0.3},
                                  {"height", 1.7},
                                  {"stoppingDistance", 0.5},
                                  {"autoBraking", false},
                                  {"updateRotation", false},
                                  {"baseOffset", 0.9}})});
    NavMeshAgent* agent = AgentAt("/Guard");
    EXPECT_EQ(agent->speed, 6.0f);
    EXPECT_EQ(agent->acceleration, 60.0f);
    EXPECT_EQ(agent->angularSpeed, 240.0f);
    // 0.3, 1.7 and 0.9 have no exact binary form, so they are compared with a tolerance; 6, 60,
    // 240 and 0.5 do and are compared exactly.
    EXPECT_FLOAT_EQ(agent->radius, 0.3f);
    EXPECT_FLOAT_EQ(agent->height, 1.7f);
    EXPECT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_FALSE(agent->autoBraking);
    EXPECT_FALSE(agent->updateRotation);
    EXPECT_FLOAT_EQ(agent->baseOffset, 0.9f);
    // Shows that the loaded speed went on to the crowd and did not just land in the field.
    EXPECT_FLOAT_EQ(service->GetCrowd()->Params(agent->CrowdId())->speed, 6.0f);

    // Without updateRotation the object keeps its facing.
    const math::Quaternion facing = agent->transform().Rotation();
    ASSERT_TRUE(agent->SetDestination({5, 0, -8}));
    world.RunFrames(30);
    // The agent has to be moving, or an unchanged facing would prove nothing.
    EXPECT_GT(GroundSpeed(agent->Velocity()), 1.0f);
    EXPECT_LT(math::Angle(agent->transform().Rotation(), facing), 1e-3f);

    // Each bad value gets a scene of its own, so the error can be matched to one field. Speed and
    // acceleration are tested only below 0, while a radius of exactly 0 is refused too.
    for (const auto& [field, value] : std::vector<std::pair<std::string, float>>{{"speed", -1.0f},
                                                                                 {"acceleration", -0.5f},
                                                                                 {"radius", 0.0f},
                                                                                 {"height", -2.0f},
                                                                                 {"stoppingDistance", -1.0f},
                                                                                 {"angularSpeed", -10.0f}}) {
        SCOPED_TRACE(field);
        const engine::Result<void> loaded =
            world.LoadSceneFromData(SceneOf({AgentObject("Bad", {0, 0, 0}, {{field, value}})}), "Bad");
        EXPECT_FALSE(loaded);
        // The message must lead to the object, the component and the field, so that the author of
        // a scene can find the bad value.
        EXPECT_NE(loaded.Error().find("object /Bad, component NavMeshAgent, field " + field),
                  std::string::npos)
            << loaded.Error();
    }
    // The running scene survived the failed loads.
    EXPECT_EQ(world.ActiveScene().Name(), "Level");
    EXPECT_TRUE(agent->IsOnNavMesh());
}

}  // namespace
}  // namespace nav::testing
