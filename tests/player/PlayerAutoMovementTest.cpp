/*
 * Checks the automatic walk that takes the player along a route, one leg at a time, to the next
 * waypoint with a wave or to the route's end. A leg waits out its delay, takes the player's input
 * locks, then for each waypoint turns the view and runs until it is close enough, and finally
 * gives the input back. Build sets up the rig and route before the walk, and FinishLeg steps the
 * world while watching the locks and distances. Further tests take the turn on its own, feed in
 * bad data and run the player against a wall on a navigation mesh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/NavService.h"

namespace playertest {
namespace {

using math::Distance;

// The move lock serves as the sign that a leg is under way. The nearest distances start afresh
// with each FinishLeg call, while looseFrames adds up over the whole test.
class WalkTest : public PlayerTest {
protected:
    /// The rig at the origin, the route, and the walk on its own object (after them, as it finds
    /// them by name when it wakes). `beforeStart` runs before the first frame.
    void Build(const std::vector<Vector3>& points, const std::set<int>& waves = {},
               const std::function<void()>& beforeStart = {}) {
        rig = MakeRig();
        route = MakeRoute(points, waves);
        walk = world.CreateGameObject("Level")->AddComponent<player::PlayerAutoMovement>();
        // Runs after the walk has found its player and route but before any frame, so a test can
        // still change the route or fill a trigger before the scene starts.
        if (beforeStart) beforeStart();
        world.Step();
    }

    bool Walking() const { return rig.locks->IsMoveLocked(); }
    Vector3 PlayerAt() const { return rig.player->transform().Position(); }
    Vector3 At(int waypoint) const { return route->At(waypoint)->transform().Position(); }

    /// Runs frames until the leg asked for has ended (the locks were taken and are off again), at
    /// most `maxSeconds`. Counts the frames in which the walk held some but not all of its locks or
    /// showed the crosshair, and the nearest approach to each waypoint. Returns false on time-out.
    bool FinishLeg(double maxSeconds = 30.0) {
        // Without this flag a leg still waiting out its delay, with no locks taken yet, would
        // count as finished. Starting from the present state lets a test call this in the middle
        // of a walk.
        bool seen = Walking();
        nearest.assign(std::size_t(route->Count()), 1e9f);
        const int frames = int(maxSeconds / world.FixedStep());
        for (int i = 0; i < frames; ++i) {
            world.Step();
            for (int w = 0; w < route->Count(); ++w)
                if (route->At(w))
                    nearest[std::size_t(w)] = std::min(nearest[std::size_t(w)], Distance(PlayerAt(), At(w)));
            if (Walking()) {
                seen = true;
                // The locks and the crosshair must change together: a frame with movement locked
                // but looking or firing free, or with the crosshair still showing, is counted as
                // loose.
                if (!rig.locks->IsLookLocked() || !rig.locks->IsFireLocked() ||
                    rig.character->crosshairEnabled)
                    ++looseFrames;
            } else if (seen) {
                return true;
            }
        }
        return false;
    }

    Rig rig;
    kit::WaypointRoute* route = nullptr;
    player::PlayerAutoMovement* walk = nullptr;
    std::vector<float> nearest;
    int looseFrames = 0;
};

// Start (0, 1, 0) facing +Z. Waypoint 0 is within reach already; waves at 2 and 4.
const std::vector<Vector3> kRoute{{0, 1, 1}, {0, 1, 12}, {10, 1, 12}, {10, 1, 24}, {0, 1, 24}};

TEST_F(WalkTest, WalksEachLegToItsWavePositionWithTheInputLockedAndGivesItBack) {
    Build(kRoute, {2, 4});
    EXPECT_EQ(walk->player.Get(), rig.character);
    EXPECT_EQ(walk->waypointRoute.Get(), route);

    walk->GoToNextDest(0.0f);
    world.Step();
    EXPECT_TRUE(Walking());
    EXPECT_FALSE(rig.character->crosshairEnabled);
    ASSERT_TRUE(FinishLeg());
    EXPECT_EQ(looseFrames, 0);
    EXPECT_LE(Distance(PlayerAt(), At(2)), 1.5f);
    for (int w = 0; w <= 2; ++w) EXPECT_LE(nearest[std::size_t(w)], 1.5f) << "waypoint " << w;
    // Waypoint 3 lies 12 m beyond waypoint 2, so a run that failed to stop at the wave would come
    // much closer than this.
    EXPECT_GT(nearest[3], 5.0f) << "the leg ends at the first wave";
    // The index already points past the wave, so the next leg sets off for waypoint 3.
    EXPECT_EQ(walk->currentWaypoint, 3);
    EXPECT_FALSE(rig.locks->IsLookLocked());
    EXPECT_FALSE(rig.locks->IsFireLocked());
    EXPECT_TRUE(rig.character->crosshairEnabled);
    EXPECT_TRUE(rig.locks->sprintHold) << "left set until the next turn";

    // The player's own (idle) input is back: the player stands at the wave.
    const Vector3 stop = PlayerAt();
    world.RunSeconds(1.0);
    EXPECT_EQ(rig.locks->moveForward, 0.0f);
    EXPECT_LT(Distance(PlayerAt(), stop), 1e-3f);

    walk->GoToNextDest(1.0f);
    // Just short of the one second asked for, so the locks must still be off.
    world.RunSeconds(0.9);
    EXPECT_FALSE(Walking()) << "waits its second first";
    ASSERT_TRUE(FinishLeg());
    EXPECT_EQ(looseFrames, 0);
    EXPECT_LE(Distance(PlayerAt(), At(4)), 1.5f);
    EXPECT_LE(nearest[3], 1.5f);
    EXPECT_EQ(walk->currentWaypoint, 4) << "stays on the last index";
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(WalkTest, TheFirstLegTurnsToAndReachesWaypointZeroEvenWhenStandingAtIt) {
    Build(kRoute, {2});
    walk->GoToNextDest(0.0f);
    // Waypoint 0 is 1 m from the start, inside the arrival distance, so the index moves on while
    // the player has hardly left the origin.
    ASSERT_TRUE(RunUntil([&] { return walk->currentWaypoint == 1; }, 2.0));
    EXPECT_LT(Distance(PlayerAt(), {0, 1, 0}), 0.3f) << "arrived at once, without running";
}

TEST_F(WalkTest, FireAndLookInputAreKeptFromThePlayerWhileWalking) {
    Build(kRoute, {2});
    world.input.Press(engine::Key::F);
    world.Step();
    ASSERT_TRUE(rig.locks->fireHold);

    walk->GoToNextDest(0.0f);
    world.Step();
    ASSERT_TRUE(Walking());
    // The button is still down, so taking the lock must clear the hold that was already set as
    // well as ignore new input.
    EXPECT_FALSE(rig.locks->fireHold);
    EXPECT_FALSE(rig.locks->firePress);
    rig.locks->FeedLook(400.0f, -200.0f);  // a drag that would swing the view right round
    world.RunSeconds(1.0);
    EXPECT_FALSE(rig.locks->fireHold) << "the held fire button is ignored";
    // The drag carried a vertical part too, so a pitch still at zero shows that it was dropped.
    EXPECT_EQ(rig.look->pitch, 0.0f);

    ASSERT_TRUE(FinishLeg());
    EXPECT_LE(Distance(PlayerAt(), At(2)), 1.5f) << "the drag did not steer the run";
    // The locks come off during the leg's last frame; the held button is read again in the next
    // one.
    world.Step();
    EXPECT_TRUE(rig.locks->fireHold) << "the fire button works again";
}

TEST_F(WalkTest, ARouteWithoutTriggersRunsToItsEndAndAnotherLegRunsThereAgain) {
    Build({{0, 1, 5}, {0, 1, 12}, {6, 1, 12}});
    walk->GoToNextDest(0.0f);
    ASSERT_TRUE(FinishLeg());
    EXPECT_LE(Distance(PlayerAt(), At(2)), 1.5f);
    EXPECT_EQ(walk->currentWaypoint, 2);

    // The index stays on 2, so the second leg goes straight from the origin to (6, 1, 12). That
    // line passes waypoint 1 at about 5.4 m, well over the 3 m checked below.
    rig.player->transform().SetPosition({0, 1, 0});
    world.RunSeconds(0.5);
    walk->GoToNextDest(0.0f);
    ASSERT_TRUE(FinishLeg());
    EXPECT_LE(Distance(PlayerAt(), At(2)), 1.5f);
    EXPECT_GT(nearest[1], 3.0f) << "only the last waypoint is walked to";
    EXPECT_EQ(walk->currentWaypoint, 2);
}

TEST_F(WalkTest, TimeScaleZeroHoldsTheDelayTheTurnAndTheRun) {
    Build({{0, 1, -12}});  // straight behind: a 1 s turn
    walk->GoToNextDest(1.0f);
    // Stopped before the delay has begun to run: three seconds of frames must use up none of its
    // one second.
    world.time.SetTimeScale(0.0f);
    world.RunSeconds(3.0);
    EXPECT_FALSE(Walking());

    world.time.SetTimeScale(1.0f);
    ASSERT_TRUE(RunUntil([&] { return Walking(); }, 1.2));
    // Waits until the half turn is well under way, so the next pause falls in the middle of it.
    // The absolute value allows a turn to either side.
    ASSERT_TRUE(RunUntil([&] { return std::fabs(rig.look->yaw) > 30.0f; }, 1.0));
    world.time.SetTimeScale(0.0f);
    world.Step();  // the step already counted before the pause is still applied
    const float yaw = rig.look->yaw;
    const math::Quaternion view = rig.pivot->transform().Rotation();
    world.RunSeconds(2.0);
    EXPECT_EQ(rig.look->yaw, yaw);
    EXPECT_LT(math::Angle(rig.pivot->transform().Rotation(), view), 1e-3f);

    world.time.SetTimeScale(1.0f);
    // More than 3 m from the start the turn is over and the run has begun, which is the third
    // phase to be paused.
    ASSERT_TRUE(RunUntil([&] { return Distance(PlayerAt(), {0, 1, 0}) > 3.0f; }, 3.0));
    world.time.SetTimeScale(0.0f);
    const Vector3 there = PlayerAt();
    world.RunSeconds(2.0);
    EXPECT_EQ(PlayerAt(), there);
    // A pause does not end the leg: the locks stay on, and the run goes on when time does.
    EXPECT_TRUE(Walking());

    world.time.SetTimeScale(1.0f);
    ASSERT_TRUE(FinishLeg());
    EXPECT_LE(Distance(PlayerAt(), At(0)), 1.5f);
}

TEST_F(WalkTest, ArrivalIsThreeDimensionalSoAWaypointHighAboveIsNeverReached) {
    Build({{0, 4.0f, 10}});  // 3 m above the player's origin
    walk->GoToNextDest(0.0f);
    world.RunSeconds(6.0);
    EXPECT_TRUE(Walking());
    EXPECT_EQ(walk->currentWaypoint, 0);
    // Even right below the waypoint the distance is 3 m, above the arrival distance of 1.5 m. The
    // player therefore passes z = 10 and keeps running with the locks on.
    EXPECT_GT(PlayerAt().z, 20.0f) << "ran on underneath it";
}

TEST_F(WalkTest, ArrivingAtAWavePositionSetsOffItsTrigger) {
    engine::GameObject* soldier = nullptr;
    // The soldier has to be on the trigger's list before the first frame, because the trigger
    // hides its wave when the scene starts.
    Build({{0, 1, 5}, {0, 1, 15}}, {1}, [&] {
        soldier = world.CreateGameObject("Soldier");
        soldier->transform().SetPosition({5, 1, 25});
        route->At(1)->GetComponent<kit::SpawnTrigger>()->npcsToTrigger = {soldier};
    });
    EXPECT_FALSE(soldier->ActiveSelf()) << "the wave hides when the scene starts";

    walk->GoToNextDest(0.0f);
    // Index 1 means waypoint 0, which has no trigger, has been passed. The wave must stay hidden
    // until the player arrives at waypoint 1.
    ASSERT_TRUE(RunUntil([&] { return walk->currentWaypoint == 1; }, 5.0));
    EXPECT_FALSE(soldier->ActiveSelf());
    ASSERT_TRUE(FinishLeg());
    EXPECT_TRUE(soldier->ActiveSelf());
    EXPECT_TRUE(route->At(1)->GetComponent<kit::SpawnTrigger>()->HasTriggered());
}

TEST_F(WalkTest, ALegAskedForWhileAnotherRunsWaitsForIt) {
    Build(kRoute, {2, 4});
    walk->GoToNextDest(0.0f);
    // Asked for before any frame has run, so both requests are pending together. FinishLeg sees no
    // unlocked frame between them and returns only after the second, which is why all five
    // waypoints are checked at once.
    walk->GoToNextDest(0.0f);
    // The second leg takes over in the frame the first ends, so the walk looks like one.
    ASSERT_TRUE(FinishLeg());
    EXPECT_EQ(looseFrames, 0);
    for (int w = 0; w <= 4; ++w) EXPECT_LE(nearest[std::size_t(w)], 1.5f) << "waypoint " << w;
    EXPECT_LE(Distance(PlayerAt(), At(4)), 1.5f);
    EXPECT_EQ(walk->currentWaypoint, 4);
}

// ---- the turn ----

struct TurnCase {
    const char* name;
    float startYaw;  // the look controller's yaw before the turn (whole turns allowed)
    float facing;    // world yaw of the destination seen from the view
    float speed;     // turns per second
    float delta;     // expected change of yaw
    float duration;  // expected game seconds
};

TEST_F(WalkTest, TurnsTheYawTheShortWayAtTheGivenSpeed) {
    Build({{0, 1, 10}});
    // The duration is the angle in whole turns divided by the speed: 90 degrees is a quarter turn,
    // so 0.5 s at half a turn per second. From 170 to -170 the short way is 20 degrees to the
    // right, and the yaw ends at 190, not at -170. Likewise a start at 720 ends at 810, without
    // unwinding the two whole turns.
    const TurnCase cases[] = {
        {"quarter right", 0, 90, 0.5f, 90, 0.5f},
        {"quarter left", 0, -90, 0.5f, -90, 0.5f},
        {"straight behind", 0, 180, 0.5f, 180, 1.0f},
        {"already facing", 0, 0, 0.5f, 0, 0.0f},
        {"after two whole turns", 720, 90, 0.5f, 90, 0.5f},
        {"across north", 170, -170, 0.5f, 20, 20.0f / 180.0f},
        {"twice as fast", 0, 90, 1.0f, 90, 0.25f},
    };
    const float frame = float(world.FixedStep());
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting yaw is set and a frame run before the eye position is read, so the
        // destination is measured from the view as it stands when the turn begins.
        rig.look->yaw = c.startYaw;
        rig.look->pitch = 10.0f;
        rig.look->Snap();
        world.Step();
        const Vector3 eye = rig.pivot->transform().Position();
        // Yaw 0 looks along +Z and yaw 90 along +X. The point is level with the eye, so nothing
        // calls for a change of pitch.
        const Vector3 dest =
            eye +
            Vector3{std::sin(c.facing * math::kDeg2Rad), 0.0f, std::cos(c.facing * math::kDeg2Rad)} * 10.0f;
        const float start = Now();
        // Runs the turn by itself, without a leg around it, so only the turn is timed.
        engine::Coroutine turn = walk->StartCoroutine(walk->LookAtDestCo(dest, c.speed));
        ASSERT_TRUE(RunUntil([&] { return turn.IsFinished(); }, 3.0));
        // The turn moves on once a frame and cannot end between two frames, hence a tolerance of a
        // few frames.
        EXPECT_NEAR(Now() - start, c.duration, 2.5f * frame);
        EXPECT_NEAR(rig.look->yaw, c.startYaw + c.delta, 1e-3f);
        EXPECT_EQ(rig.look->pitch, 10.0f) << "only the yaw turns";
        EXPECT_TRUE(rig.look->smooth) << "smoothing back on";
    }
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// ---- bad data ----

TEST_F(WalkTest, WithoutAPlayerTheWalkSaysSoAndDoesNothing) {
    route = MakeRoute({{0, 1, 5}});
    // Build is not used because it would make the rig. The missing player is reported as soon as
    // the component is added, before any frame.
    walk = world.CreateGameObject("Level")->AddComponent<player::PlayerAutoMovement>();
    EXPECT_TRUE(world.log.Contains("found no PlayerCharacter on \"FPS Player\"", true));
    walk->GoToNextDest(0.0f);
    world.RunSeconds(1.0);
    EXPECT_TRUE(world.log.Contains("cannot walk: there is no player", true));
    // The request ends without moving on the index.
    EXPECT_EQ(walk->currentWaypoint, 0);
}

TEST_F(WalkTest, AnEmptyRouteEntryIsSkippedAndTheWalkGoesOn) {
    // The empty entry goes in at index 1 and pushes the waypoint with the wave from index 1 to
    // index 2, which is where the leg has to end.
    Build({{0, 1, 5}, {0, 1, 12}}, {1},
          [&] { route->waypoints.insert(route->waypoints.begin() + 1, nullptr); });
    walk->GoToNextDest(0.0f);
    ASSERT_TRUE(FinishLeg());
    EXPECT_TRUE(world.log.Contains("waypoint 1 of the player route is missing; skipped", true));
    EXPECT_LE(Distance(PlayerAt(), At(2)), 1.5f);
    EXPECT_EQ(walk->currentWaypoint, 2);
}

TEST_F(WalkTest, ATurningSpeedOfZeroOrANegativeArrivalDistanceIsReportedAndTheDefaultUsed) {
    Build({{0, 1, -8}});
    // Used as they stand, neither value would let the leg end: a turn at speed 0 makes no
    // progress, and no distance is below 0. Each is reported and replaced, so the usual 1.5 m
    // holds again.
    walk->lookSpeed = 0.0f;
    walk->distanceThreshold = -1.0f;
    walk->GoToNextDest(0.0f);
    ASSERT_TRUE(FinishLeg(5.0)) << "the walk ends";
    EXPECT_TRUE(world.log.Contains("turning speed 0.000000 is not above 0", true));
    EXPECT_TRUE(world.log.Contains("distanceThreshold -1.000000 is below 0", true));
    EXPECT_LE(Distance(PlayerAt(), At(0)), 1.5f);
}

// ---- on the navigation mesh ----

class WalkOnMeshTest : public WalkTest, public ::testing::WithParamInterface<bool> {};

// A 20 x 20 m floor and a wall along z = 0 from x = -10 to x = 6; the waypoint lies behind the wall.
TEST_P(WalkOnMeshTest, TheRunSlidesAlongWallsOnTheMeshInsteadOfPassingThem) {
    const bool withMesh = GetParam();
    if (withMesh)
        nav::NavService::Install(world, [](engine::World&, nav::BakeInput& in) {
            // Boxes are given by their centre and half sizes. The floor's top is at y = 0; the
            // wall stands 3 m high, and its faces are at z = -0.25 and z = 0.25.
            in.AddBox({0.0f, -0.1f, 0.0f}, {10.0f, 0.1f, 10.0f});
            in.AddBox({-2.0f, 1.5f, 0.0f}, {8.0f, 1.5f, 0.25f});
            return true;
        });
    Build({{0, 1, 5}});
    // Puts the player on the near side, straight across the wall from the waypoint at z = 5, and
    // gives it half a second there before the leg starts.
    rig.player->transform().SetPosition({0, 1, -5});
    world.RunSeconds(0.5);
    walk->GoToNextDest(0.0f);
    float furthest = -100.0f;
    // The furthest z of all frames is kept, so a player that slipped through the wall and came
    // back would still be noticed.
    for (int i = 0; i < 240; ++i) {
        world.Step();
        furthest = std::max(furthest, PlayerAt().z);
    }
    if (withMesh) {
        EXPECT_LT(furthest, -0.25f) << "held on the near side of the wall";
        EXPECT_NEAR(PlayerAt().y, 1.0f, 1e-3f) << "the mover keeps the height";
        // The run heads straight for the waypoint and does not look for the gap between x = 6 and
        // x = 10, so the leg is still going on against the wall.
        EXPECT_TRUE(Walking());
    } else {
        EXPECT_FALSE(Walking()) << "without a mesh the mover runs straight through";
        EXPECT_LE(Distance(PlayerAt(), At(0)), 1.5f);
    }
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// Runs the test once with the mesh and once without, and names each run after its setting so that
// a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Mesh, WalkOnMeshTest, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "WithMesh" : "WithoutMesh");
});

}  // namespace
}  // namespace playertest
