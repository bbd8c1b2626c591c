// Patrol and guard duty: routes walked back and forth or once, single waypoints, spawned NPCs, the
// post, following the player, ordered moves, the range after a hit, the collision set-up.
#include "NpcArena.h"
#include "platform/kit/SquadSpawner.h"

namespace npctest {

// Soldiers of faction 1 on a waypoint route, on top of the arena's builders. GoogleTest makes a
// new fixture for each test, so no NPC, route or roster carries over from one test to the next.
class Patrol : public NpcArena {
public:
    /// An ally (the unhurt player is no target for it) on `route`.
    npc::AI* Patroller(kit::WaypointRoute* route, Vector3 at, std::function<void(npc::AI&)> more = {}) {
        // The lambda copies the route pointer and `more`, and MakeNpc runs it while the soldier is
        // still inactive, so the brain wakes with its route set. `more` comes last and can
        // therefore override the walking speed given here.
        NpcOptions o;
        o.faction = 1;
        o.configure = [route, more](npc::AI& ai) {
            ai.waypointRoute = route;
            ai.walkSpeed = 3.0f;
            if (more) more(ai);
        };
        return MakeNpc("Patroller", at, o);
    }
    int IndexOf(kit::WaypointRoute* route, const npc::AI& ai) { return route->IndexOf(ai.curWayPoint.Get()); }
};

TEST_F(Patrol, TheNextWaypointGoesBackAndForthOverTheList) {
    Floor();
    kit::WaypointRoute* route = MakeRoute({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}});
    // The world is not stepped in this test: the picks are asked of the brain directly, so neither
    // walking nor arrival plays a part.
    npc::AI* ai = Patroller(route, {-20, 0, -20}, [](npc::AI& a) { a.spawned = true; });
    std::vector<int> walked = {0};
    // Only the last index is handed in, yet 2 is followed by 3 on the way out and by 1 on the way
    // back. The direction must therefore be remembered between calls, and the picks have to be
    // made in sequence on the same NPC.
    for (int i = 0; i < 8; ++i)
        walked.push_back(route->IndexOf(ai->PickNextWaypoint(nullptr, walked.back())));
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2}));
}

TEST_F(Patrol, AnNpcWalksItsRouteBackAndForth) {
    Floor();
    Roster();
    kit::WaypointRoute* route = MakeRoute({{0, 0, 0}, {6, 0, 0}, {12, 0, 0}, {18, 0, 0}});
    npc::AI* ai = Patroller(route, {-6, 0, 0});
    EXPECT_EQ(IndexOf(route, *ai), 0);
    // Seeded with the first waypoint so that `seen.back()` is valid in the lambda, which then
    // records changes only.
    std::vector<int> seen = {IndexOf(route, *ai)};
    // Nine entries need eight arrivals. With legs of 6 m at 3 m/s that is about 16 s of walking,
    // well inside the 60 s limit. A timeout is not checked here but shows as a short list below.
    RunUntil(
        [&] {
            if (IndexOf(route, *ai) != seen.back()) seen.push_back(IndexOf(route, *ai));
            return seen.size() >= 9;
        },
        60.0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2}));
    EXPECT_EQ(ai->stepInterval, ai->walkStepTime);
}

TEST_F(Patrol, APatrolOnceRouteIsWalkedToItsEndAndGuardedThere) {
    Floor();
    Roster();
    kit::WaypointRoute* route = MakeRoute({{0, 0, 0}, {6, 0, 0}, {12, 0, 0}});
    npc::AI* ai = Patroller(route, {0, 0, 0}, [](npc::AI& a) { a.patrolOnce = true; });
    // The 12 m take about 4 s at 3 m/s; the rest of the time would show an NPC that turned round
    // at the end.
    Run(15.0);
    EXPECT_EQ(IndexOf(route, *ai), 2);
    EXPECT_FALSE(ai->countBackwards);
    // The post has moved from the spawn point to the last waypoint, which is what the NPC guards
    // from now on.
    EXPECT_EQ(ai->startPosition, Vector3(12, 0, 0));
    EXPECT_LT(Ground(ai->transform().Position(), {12, 0, 0}), 2.5f);
    const Vector3 there = ai->transform().Position();
    Run(5.0);
    EXPECT_LT(Ground(ai->transform().Position(), there), 0.3f);
    EXPECT_EQ(ai->stepInterval, -1.0f);
}

TEST_F(Patrol, ASingleWaypointIsWalkedOrRunToAndThenGuarded) {
    Floor();
    Roster();
    for (const bool walkOnPatrol : {true, false}) {
        SCOPED_TRACE(walkOnPatrol ? "walking" : "running");
        kit::WaypointRoute* route = MakeRoute({{10, 0, 0}});
        npc::AI* ai =
            Patroller(route, {0, 0, 0}, [walkOnPatrol](npc::AI& a) { a.walkOnPatrol = walkOnPatrol; });
        // The first patrol step ran inside the spawning and set the patrol speed at once.
        const float speed = walkOnPatrol ? ai->walkSpeed : ai->runSpeed;
        EXPECT_EQ(ai->speedAmt, speed);
        EXPECT_EQ(ai->agent->speed, speed);
        // A negative step interval is the sign of standing still that these tests wait for. The
        // distance is checked separately, with 2.5 m of room because the NPC may stop short of the
        // point.
        ASSERT_TRUE(RunUntil([&] { return ai->stepInterval < 0.0f; }, 12.0));
        EXPECT_EQ(ai->startPosition, Vector3(10, 0, 0));
        EXPECT_LT(Ground(ai->transform().Position(), {10, 0, 0}), 2.5f);
        Run(3.0);
        EXPECT_EQ(ai->stepInterval, -1.0f);
        // Both rounds share one world. Left alive, the first soldier would be standing at the very
        // waypoint the second one heads for.
        world.DestroyImmediate(&ai->gameObject());
        world.DestroyImmediate(&route->gameObject());
    }
}

TEST_F(Patrol, ASpawnerMadeNpcRunsToItsFirstWaypointAndWalksTheRest) {
    world.SetContentRoot(MFPS_SOURCE_DIR "/content");
    Floor();
    Roster();
    kit::WaypointRoute* route = MakeRoute({{0, 0, 8}, {8, 0, 8}, {8, 0, 16}});
    engine::GameObject* at = world.CreateGameObject("Spawner");
    at->transform().SetPosition({0, 0, -6});
    auto* spawner = at->AddComponent<kit::SquadSpawner>();
    spawner->npcTemplates = {world.resources.Load<engine::Template>("templates/SoldierAlly")};
    spawner->waypointRoute = route;
    // No frame is stepped between this call and the checks below, so the running speed and the
    // first waypoint must be set during the spawning itself.
    engine::GameObject* go = spawner->SpawnNpc();
    ASSERT_NE(go, nullptr) << Errors();
    auto* ai = go->GetComponent<npc::AI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->spawned);
    EXPECT_FALSE(ai->walkOnPatrol);
    EXPECT_EQ(route->IndexOf(ai->curWayPoint.Get()), 0);
    EXPECT_EQ(ai->agent->speed, ai->runSpeed);
    EXPECT_EQ(ai->stepInterval, ai->runStepTime);

    ASSERT_TRUE(RunUntil([&] { return route->IndexOf(ai->curWayPoint.Get()) == 1; }, 10.0));
    EXPECT_TRUE(ai->walkOnPatrol);
    // The walking flag is checked as soon as the waypoint changes; the agent's speed and the step
    // interval get 0.4 s to follow.
    Run(0.4);
    EXPECT_EQ(ai->agent->speed, ai->walkSpeed);
    EXPECT_EQ(ai->stepInterval, ai->walkStepTime);
    EXPECT_EQ(Errors(), "");
}

TEST_F(Patrol, AGuardPushedOffItsPostWalksBackAndRunsUnderAnOrder) {
    Floor();
    Roster();
    NpcOptions o;
    o.faction = 1;
    npc::AI* ai = MakeNpc("Guard", {0, 0, 0}, o);
    Run(1.0);
    ai->transform().SetPosition({6, 0, 0});
    // This wait must come before the RunUntil below. The guard was standing until the push, so its
    // step interval could still be negative from then and the wait for its return would end on the
    // first frame.
    Run(0.35);
    EXPECT_EQ(ai->speedAmt, ai->walkSpeed);
    EXPECT_LT(Ground(ai->agent->Destination(), {0, 0, 0}), 0.05f);
    ASSERT_TRUE(RunUntil([&] { return ai->stepInterval < 0.0f; }, 10.0));
    EXPECT_LT(Ground(ai->transform().Position(), {0, 0, 0}), 2.5f);

    ai->GoToPosition({-12, 0, 4}, true);
    // As after the push, the NPC has to be under way before a negative step interval can mean that
    // it has arrived.
    Run(0.35);
    EXPECT_EQ(ai->speedAmt, ai->runSpeed);
    EXPECT_EQ(ai->stepInterval, ai->runStepTime);
    ASSERT_TRUE(RunUntil([&] { return ai->stepInterval < 0.0f; }, 10.0));
    EXPECT_LT(Ground(ai->transform().Position(), {-12, 0, 4}), 2.5f);
    EXPECT_TRUE(ai->orderedMove);  // it guards the ordered spot
}

TEST_F(Patrol, AnOrderedMoveEndsThePatrolAtTheSpot) {
    Floor();
    Roster();
    kit::WaypointRoute* route = MakeRoute({{0, 0, 0}, {10, 0, 0}});
    npc::AI* ai = Patroller(route, {0, 0, 0});
    Run(1.0);
    ai->GoToPosition({0, 0, 12}, true);
    ASSERT_TRUE(RunUntil([&] { return Ground(ai->transform().Position(), {0, 0, 12}) < 2.5f; }, 10.0));
    // Coming within 2.5 m ends the wait above while the NPC may still be moving, so it gets a
    // second to settle before its post and position are read.
    Run(1.0);
    EXPECT_EQ(ai->startPosition, Vector3(0, 0, 12));
    const Vector3 there = ai->transform().Position();
    Run(4.0);
    EXPECT_LT(Ground(ai->transform().Position(), there), 0.3f);  // guarding, not patrolling
}

TEST_F(Patrol, AFollowerRunsWhenFarAndWalksTwoSecondsAfterItLastRan) {
    Floor();
    Roster();
    MakePlayer({0, 0, 12});
    NpcOptions o;
    o.faction = 1;
    o.configure = [](npc::AI& ai) {
        ai.followPlayer = true;
        ai.pickNextDestDist = 1.0f;
        ai.runSpeed = 3.0f;
        ai.walkSpeed = 1.0f;
    };
    npc::AI* ai = MakeNpc("Follower", {0, 0, 0}, o);
    Run(0.4);
    EXPECT_EQ(ai->speedAmt, ai->runSpeed);
    EXPECT_GT(ai->lastRunTime, 0.0f);

    // Keep the player 1.5 m ahead (between once and twice the distance): the NPC keeps running for
    // 2 s after it last had to run, then walks.
    ASSERT_TRUE(RunUntil([&] { return ai->transform().Position().z > 6.0f; }, 10.0));
    float switchedAt = -1.0f;
    float lastRun = 0.0f;
    for (int i = 0; i < 300 && switchedAt < 0.0f; ++i) {
        // Multiplying by (1, 0, 1) drops the height, and PlaceFeet adds 1 m for the capsule
        // centre. From origin to origin the distance is about sqrt(1.5² + 1²) = 1.8 m, between the
        // 1 m and 2 m bounds. It is renewed every frame because the NPC keeps moving.
        rig.PlaceFeet(ai->transform().Position() * Vector3(1, 0, 1) + Vector3{0, 0, 1.5f});
        world.Step();
        // Sampled only while running, so it keeps the time of the last run once the NPC has
        // switched to walking.
        if (ai->speedAmt == ai->runSpeed) lastRun = ai->lastRunTime;
        if (ai->speedAmt == ai->walkSpeed) switchedAt = Now();
    }
    ASSERT_GT(switchedAt, 0.0f);
    EXPECT_GT(switchedAt, lastRun + 2.0f);
    // The 0.35 s is room for the brain to react: with a last run at 5.0 s, the switch must fall
    // between 7.0 s and 7.35 s.
    EXPECT_LT(switchedAt, lastRun + 2.0f + 0.35f);

    // Within the distance (origin to origin: the player's is 1 m up) it stands.
    rig.PlaceFeet(ai->transform().Position() * Vector3(1, 0, 1) + Vector3{0.3f, 0, 0});
    Run(0.4);
    EXPECT_EQ(ai->speedAmt, 0.0f);
    EXPECT_TRUE(ai->agent->IsStopped());
}

TEST_F(Patrol, AHitWidensTheRangeSixfoldForSixSeconds) {
    // The default floor ends 40 m from the origin, which would put the far enemy right on its
    // edge.
    Floor(60.0f);
    Roster();
    NpcOptions o;
    o.faction = 1;
    o.configure = [](npc::AI& ai) { ai.attackRange = 10.0f; };
    npc::AI* ai = MakeNpc("Guard", {0, 0, 0}, o);
    NpcOptions far;
    far.faction = 2;
    far.configure = [](npc::AI& a) { a.spawned = true; };
    npc::AI* enemy = MakeNpc("Far", {0, 0, 40}, far);
    Run(1.0);
    EXPECT_FALSE(ai->target);
    EXPECT_EQ(ai->attackRangeAmt, 10.0f);

    // Stands in for a hit without dealing damage. The range becomes 6 * 10 = 60 m, which takes in
    // the enemy at 40 m that was out of reach before.
    ai->attackedTime = Now();
    Run(0.35);
    EXPECT_EQ(ai->attackRangeAmt, 60.0f);
    EXPECT_EQ(ai->target.Get(), &enemy->gameObject());

    ai->target = nullptr;
    ai->TargetAIComponent = nullptr;
    // Backdated past the 6 s window instead of waiting it out. The target is cleared first, so
    // that the range is judged without an enemy already in hand.
    ai->attackedTime = Now() - 6.2f;
    Run(0.35);
    EXPECT_EQ(ai->attackRangeAmt, 10.0f);
}

TEST_F(Patrol, TheNpcWalksThroughThePlayerFromItsFirstStep) {
    Floor();
    Roster();
    // The player must exist before the soldier wakes: no frame is stepped before the checks, so
    // the ignored pairs have to be set up during waking.
    MakePlayer({0, 0, 5});
    npc::AI* ai = MakeNpc("Ally", {0, 0, 0}, 1);
    EXPECT_TRUE(ai->collisionState);
    physics::Physics& ph = physics::Physics::Of(world);
    // The body capsule plus the head and torso hit zones; the model child has no collider.
    ASSERT_EQ(ai->colliders.size(), 3u);
    for (const auto& c : ai->colliders) EXPECT_TRUE(ph.IsCollisionIgnored(*c, *rig.capsule));
}

TEST_F(Patrol, ALostWaypointTurnsThePatrollerIntoAGuardOfItsPost) {
    Floor();
    Roster();
    kit::WaypointRoute* route = MakeRoute({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    npc::AI* ai = Patroller(route, {0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return IndexOf(route, *ai) == 1; }, 5.0));
    Run(1.0);
    // Destroys the waypoint the NPC is walking to, while the route and its other points remain.
    // The NPC's reference then reads as empty, which is checked below.
    world.DestroyImmediate(route->At(1));
    Run(0.35);
    EXPECT_FALSE(ai->curWayPoint);
    // Back to the post, the first waypoint it was given.
    ASSERT_TRUE(RunUntil([&] { return ai->stepInterval < 0.0f; }, 10.0));
    EXPECT_LT(Ground(ai->transform().Position(), {0, 0, 0}), 2.5f);
}

}  // namespace npctest
