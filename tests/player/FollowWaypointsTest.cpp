/*
 * Checks a follower that circles a route of waypoints, moving in straight lines at a steady speed
 * while its nose turns more slowly. The fixture lays the route first and then wakes the drone with
 * its values already set, because the follower picks its starting point and begins its loop on
 * waking. The tests then step the world and compare the drone's position, its facing and pathIndex
 * with the live positions of the waypoints. The later tests cover routes that leave nothing to fly
 * to, a follower switched off and on, and one with no route.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"

namespace playertest {
namespace {

using math::Distance;

// A 10 m square, corners in order round it: every corner is a turn of 90 degrees.
const std::vector<Vector3> kSquare{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};

class FollowTest : public PlayerTest {
protected:
    /// A loop named "Loop" and a follower on "Drone" that wakes with the given values.
    player::FollowWaypoints* MakeFollower(const std::vector<Vector3>& points, float threshold = 0.1f) {
        route = MakeRoute(points, {}, "Loop");
        drone = world.CreateGameObject("Drone");
        // Kept inactive while the component is added, so it does not wake before its route and
        // threshold are set. A follower that wakes without a route only reports it and stays put.
        drone->SetActive(false);
        auto* f = drone->AddComponent<player::FollowWaypoints>();
        f->waypointRoute = route;
        f->distanceThreshold = threshold;
        drone->SetActive(true);
        return f;
    }
    Vector3 DroneAt() const { return drone->transform().Position(); }
    Vector3 Facing() const { return drone->transform().Forward(); }
    // Reads the waypoint's present position, so a waypoint moved by a test is seen where it now
    // stands.
    Vector3 Corner(int i) const { return route->At(i)->transform().Position(); }

    kit::WaypointRoute* route = nullptr;
    engine::GameObject* drone = nullptr;
};

TEST_F(FollowTest, StartsOnAnEquallyLikelyWaypointFacingTheNextOne) {
    player::FollowWaypoints* f = MakeFollower(kSquare);
    int counts[4] = {0, 0, 0, 0};
    // With equal chances each corner expects 100 of 400 draws, with a spread of about 8.7. The
    // limit of 60 lies more than four spreads below, so a fair draw hardly ever fails.
    for (int draw = 0; draw < 400; ++draw) {
        f->RandomizeStartingPoint();
        ASSERT_GE(f->pathIndex, 0);
        ASSERT_LT(f->pathIndex, 4);
        ++counts[f->pathIndex];
        // The last corner wraps round: from corner 3 the drone faces corner 0.
        const int next = (f->pathIndex + 1) % 4;
        ASSERT_LT(Distance(DroneAt(), Corner(f->pathIndex)), 1e-5f);
        ASSERT_LT(math::Angle(Facing(), Corner(next) - DroneAt()), 0.01f) << "from corner " << f->pathIndex;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(counts[i], 60) << "corner " << i << " drawn " << counts[i] << " of 400";
}

TEST_F(FollowTest, GlidesInStraightLinesWhileItsNoseLagsThroughEachTurn) {
    player::FollowWaypoints* f = MakeFollower(kSquare);
    const float dt = float(world.FixedStep());
    int legs = 0;
    int index = f->pathIndex;
    Vector3 legStart = DroneAt();
    // A value of 0 or more means a turn is being timed; -1 means this leg's turn is already
    // recorded.
    float turnStarted = Now();  // the first leg starts facing its corner already
    std::vector<float> turnTimes;
    for (int frame = 0; frame < int(45.0f / dt) && legs < 4; ++frame) {
        const Vector3 before = DroneAt();
        world.Step();
        // The new index shows only after the step, so the leg is dated from the beginning of that
        // frame: the position before it and the time less one frame.
        if (f->pathIndex != index) {
            index = f->pathIndex;
            legStart = before;
            turnStarted = Now() - dt;
            ++legs;
        }
        const Vector3 goal = Corner(index);
        const Vector3 travel = math::Normalized(goal - legStart);
        // On the straight line from where the leg began to its corner, at the given speed.
        const Vector3 off = (DroneAt() - legStart) - travel * glm::dot(DroneAt() - legStart, travel);
        // What is left of the drone's path after taking away the part along the leg is its
        // sideways drift. On a leg from (0, 0, 0) to (0, 0, 10), a drone at (0.5, 0, 3) would be
        // 0.5 m off.
        ASSERT_LT(math::Magnitude(off), 1e-3f) << "frame " << frame;
        ASSERT_LE(Distance(before, DroneAt()), dt * f->speed + 1e-4f);
        if (turnStarted >= 0.0f && math::Angle(Facing(), travel) < 0.1f) {
            turnTimes.push_back(Now() - turnStarted);
            turnStarted = -1.0f;
        }
    }
    // The first leg starts facing its corner; the three after it each turn about 90 degrees at
    // 0.5 radians per second.
    ASSERT_GE(turnTimes.size(), 3u);
    EXPECT_LT(turnTimes[0], 2.0f * dt);
    // A quarter turn is 1.571 radians, which at 0.5 radians per second takes 3.14 s.
    for (std::size_t i = 1; i < turnTimes.size(); ++i)
        EXPECT_NEAR(turnTimes[i], math::kPi / 2.0f / 0.5f, 0.1f) << i;
}

TEST_F(FollowTest, StandsStillAtTimeScaleZero) {
    MakeFollower(kSquare);
    world.RunSeconds(11.0);  // round the first corner, mid-turn
    world.time.SetTimeScale(0.0f);
    const Vector3 at = DroneAt();
    const math::Quaternion turned = drone->transform().Rotation();
    world.RunSeconds(2.0);
    EXPECT_EQ(DroneAt(), at);
    EXPECT_LT(math::Angle(drone->transform().Rotation(), turned), 1e-3f);
}

TEST_F(FollowTest, FollowsAWaypointThatMoves) {
    player::FollowWaypoints* f = MakeFollower({{0, 0, 0}, {0, 0, 10}});
    world.Step();
    // Read after one frame, when pathIndex names the waypoint being flown to, no longer the one
    // started from.
    const int goal = f->pathIndex;
    engine::GameObject* target = route->At(goal);
    const Vector3 oldSpot = target->transform().Position();
    world.RunSeconds(3.0);
    const Vector3 newSpot = oldSpot + Vector3{6, 0, 0};
    target->transform().SetPosition(newSpot);
    float nearestNew = 1e9f, nearestOld = 1e9f;
    // Stops as soon as the index moves on, so the nearest distances cover only the flight to the
    // moved waypoint; 1200 frames is the limit if it is never reached.
    for (int i = 0; i < 20 * 60 && f->pathIndex == goal; ++i) {
        world.Step();
        nearestNew = std::min(nearestNew, Distance(DroneAt(), newSpot));
        nearestOld = std::min(nearestOld, Distance(DroneAt(), oldSpot));
    }
    EXPECT_NE(f->pathIndex, goal) << "reached the moved waypoint and went on";
    EXPECT_LE(nearestNew, 0.1f + 1e-4f);
    // The drone must bend towards the new spot, 6 m to the side, without calling at the old one
    // first.
    EXPECT_GT(nearestOld, 3.0f);
}

TEST_F(FollowTest, ARouteWithNothingToHeadForIsReportedOnceAndDoesNotHang) {
    // With a single waypoint the next one is the one the drone stands on, so every leg would end
    // at once. A loop that never waited for a frame would hang the test here.
    MakeFollower({{2, 0, 2}});
    world.RunSeconds(1.0);
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_TRUE(world.log.Contains("every waypoint of the route lies within", true));
    EXPECT_LT(Distance(DroneAt(), {2, 0, 2}), 1e-5f);
}

TEST_F(FollowTest, AClusterOfWaypointsWithinTheThresholdIsReportedOnce) {
    // The points lie at most 0.071 m apart, all inside the threshold of 0.2 m, so wherever the
    // drone starts there is nothing to fly to.
    MakeFollower({{0, 0, 0}, {0.05f, 0, 0}, {0, 0, 0.05f}}, 0.2f);
    world.RunSeconds(1.0);
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_LT(math::Magnitude(DroneAt()), 0.1f);
}

TEST_F(FollowTest, DeactivationEndsTheLoopForGood) {
    player::FollowWaypoints* f = MakeFollower(kSquare);
    world.RunSeconds(2.0);
    drone->SetActive(false);
    // Waking happens once and the loop died with the deactivation, so switching the object on
    // again starts nothing.
    drone->SetActive(true);
    const Vector3 at = DroneAt();
    const int index = f->pathIndex;
    world.RunSeconds(2.0);
    EXPECT_EQ(DroneAt(), at);
    EXPECT_EQ(f->pathIndex, index) << "no new starting point either";
}

TEST_F(FollowTest, WithoutARouteItSaysSoAndStaysPut) {
    engine::GameObject* lone = world.CreateGameObject("Drone");
    lone->transform().SetPosition({1, 2, 3});
    lone->AddComponent<player::FollowWaypoints>();
    world.RunSeconds(0.5);
    EXPECT_TRUE(world.log.Contains("FollowWaypoints has no route", true));
    EXPECT_EQ(lone->transform().Position(), (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace playertest
