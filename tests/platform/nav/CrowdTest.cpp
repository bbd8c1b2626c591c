/*
 * Drives a crowd directly, one fixed step of 1/60 s at a time, and checks how agents walk, stop,
 * pass one another, spawn and are refused. One mesh is baked for all tests of the fixture, while
 * SetUp makes a fresh crowd before each test, so no agent or id carries over. A test typically
 * adds an agent, gives it a destination, runs some frames and then reads back position, velocity
 * and path state. What the crowd reports arrives in `lines` through a callback, so tests can count
 * and search the messages. The last test checks creation alone, on a mesh of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NavFixtures.h"
#include "platform/nav/Crowd.h"

namespace nav {
namespace {

using math::Vector3;

// Sixty steps make one second, so frame counts written as `8 * 60` read as 8 s.
constexpr float kStep = 1.0f / 60.0f;

// Height is left out, so a small difference in y between the mesh surface and a goal at y = 0 does
// not count as distance.
float Ground(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
float Speed(const Vector3& v) {
    return std::hypot(v.x, v.z);
}
bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// `mesh` is static and outlives every test's crowd, which is created from a reference to it.
// `lines` and `crowd` belong to the fixture object, and GoogleTest builds a new one for each test.
class NavCrowd : public ::testing::Test {
protected:
    // A failed bake leaves `mesh` null here, and the assertion in SetUp then reports it for the
    // test about to run.
    static void SetUpTestSuite() {
        if (std::optional<NavMesh> baked = NavMesh::Bake(fixtures::WalledFloorWithIsland(), {}, {}))
            mesh = new NavMesh(std::move(*baked));
    }
    static void TearDownTestSuite() {
        delete mesh;
        mesh = nullptr;
    }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use `mesh`
    // and `crowd` without checking them.
    void SetUp() override {
        ASSERT_NE(mesh, nullptr) << "the fixture did not bake";
        ASSERT_TRUE(Remake({}));
    }

    // Replaces the crowd; false when it could not be made.
    bool Remake(const CrowdSettings& settings) {
        // The callback captures `this` and copies the text into a string, so a line stays readable
        // after the call that reported it. Lines already collected are kept across a remake.
        crowd = Crowd::Create(*mesh, settings, [this](std::string_view line) { lines.emplace_back(line); });
        return crowd.has_value();
    }

    AgentId Add(const Vector3& at, const AgentParams& params = {}) {
        const std::optional<AgentId> id = crowd->AddAgent(at, params);
        // ASSERT macros need a function returning void, so this records a plain failure with the
        // last reported line and the test goes on with id -1.
        if (!id) ADD_FAILURE() << "agent not added: " << (lines.empty() ? "" : lines.back());
        return id.value_or(-1);
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) crowd->Update(kStep);
    }

    static NavMesh* mesh;
    // Declared before `crowd` so that it is destroyed after it: the crowd's callback writes here.
    std::vector<std::string> lines;
    std::optional<Crowd> crowd;
};
NavMesh* NavCrowd::mesh = nullptr;

// ---- walking ----

TEST_F(NavCrowd, WalksRoundTheWallToItsDestination) {
    // The goal is only 10 m from the start in a straight line, but the wall lies between them and
    // the way round its east end is about 25 m.
    const Vector3 goal{-5, 0, 5};
    const AgentId id = Add({-5, 0, -5});
    ASSERT_TRUE(crowd->SetDestination(id, goal));
    EXPECT_TRUE(crowd->IsPathPending(id));
    EXPECT_FALSE(crowd->HasPath(id));
    // Infinity marks a distance not known yet, so a pending search cannot be mistaken for an
    // arrival.
    EXPECT_EQ(crowd->RemainingDistance(id), std::numeric_limits<float>::infinity());

    int framesToPath = 0;
    // The search is spread over updates, so the number of frames is bounded rather than fixed.
    while (!crowd->HasPath(id) && framesToPath < 30) {
        crowd->Update(kStep);
        ++framesToPath;
    }
    ASSERT_TRUE(crowd->HasPath(id)) << "no path after 30 frames";
    EXPECT_FALSE(crowd->IsPathPending(id));
    // Planned from where the agent stands now, not from its start, since it may have moved during
    // the loop.
    const float planned = mesh->FindPath(crowd->Position(id), goal).Length();
    EXPECT_NEAR(crowd->RemainingDistance(id), planned, 0.1f * planned);

    // 25 m at 3.5 m/s: 7 s and some; 12 s leave room for the turn and the slow-down.
    for (int frame = 0; frame < 12 * 60; ++frame) {
        crowd->Update(kStep);
        const Vector3 p = crowd->Position(id);
        // This has to come before the wall check: with a NaN z the comparison below is false and
        // the check would be skipped.
        ASSERT_TRUE(IsFinite(p));
        // Within 0.25 + 0.3 = 0.55 m of the wall's centre line the agent must be east of x = 6.3,
        // which is past the wall's end.
        if (std::fabs(p.z) < fixtures::kWallHalfThickness + 0.3f) {
            ASSERT_GT(p.x, fixtures::kWallEndX + 0.3f) << "through the wall at frame " << frame;
        }
    }
    EXPECT_LT(Ground(crowd->Position(id), goal), 0.3f);
    EXPECT_LT(crowd->RemainingDistance(id), 0.3f);
    EXPECT_TRUE(crowd->HasPath(id));  // arrival keeps the path
    EXPECT_TRUE(lines.empty());
}

TEST_F(NavCrowd, IslandGoalGivesAPartialPathThatDoesNotCount) {
    const AgentId id = Add({-5, 0, -5});
    // The goal lies on the island, whose mesh is not joined to the floor, so no complete path
    // exists.
    ASSERT_TRUE(crowd->SetDestination(id, {16, 0, 0}));
    Run(20);
    EXPECT_FALSE(crowd->IsPathPending(id));
    EXPECT_FALSE(crowd->HasPath(id));
    // A finite distance tells a partial path from a pending one, which reads infinity; HasPath is
    // false for both.
    const float left = crowd->RemainingDistance(id);
    EXPECT_TRUE(std::isfinite(left));
    Run(8 * 60);
    // It walks to where the floor ends nearest the island and waits there.
    EXPECT_GT(crowd->Position(id).x, 8.5f);
    EXPECT_FALSE(crowd->HasPath(id));
}

TEST_F(NavCrowd, DestinationWithNoMeshInReachIsRefused) {
    const AgentId id = Add({-5, 0, -5});
    // In turn: 20 m past the floor's edge, 5 m above the floor, and in the gap 2 m from both the
    // floor and the island.
    for (const Vector3& p : {Vector3{0, 0, 30}, Vector3{-5, 5, -5}, Vector3{12, 0, 0}}) {
        EXPECT_FALSE(crowd->SetDestination(id, p)) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_FALSE(crowd->Destination(id).has_value());
    EXPECT_FALSE(crowd->IsPathPending(id));
    // A point in the band along the wall is near enough and is snapped out of it.
    ASSERT_TRUE(crowd->SetDestination(id, {-5, 0, -0.5f}));
    // The snap goes south, away from the wall, so the destination stays on the side that was asked
    // for.
    EXPECT_LT(crowd->Destination(id)->z, -0.6f);
}

// ---- stop, resume, speed ----

TEST_F(NavCrowd, StopIsInstantAndResumeHeadsForTheStoredDestination) {
    const Vector3 goal{8, 0, -8};
    const AgentId id = Add({-8, 0, -8});
    ASSERT_TRUE(crowd->SetDestination(id, goal));
    Run(60);
    ASSERT_GT(Speed(crowd->Velocity(id)), 3.0f);

    ASSERT_TRUE(crowd->Stop(id));
    EXPECT_TRUE(crowd->IsStopped(id));
    // Read before the next update, so Stop itself has to clear the velocity; braking over several
    // frames would fail here.
    EXPECT_EQ(Speed(crowd->Velocity(id)), 0.0f);
    EXPECT_FALSE(crowd->HasPath(id));
    const Vector3 stoppedAt = crowd->Position(id);
    Run(30);
    EXPECT_LT(Ground(crowd->Position(id), stoppedAt), 1e-3f);
    // Without a path the distance reads 0 although the goal is still far off, so 0 alone does not
    // mean the agent arrived.
    EXPECT_EQ(crowd->RemainingDistance(id), 0.0f);

    // A stopped agent takes a new destination but stays put until resumed.
    const Vector3 next{8, 0, -4};
    ASSERT_TRUE(crowd->SetDestination(id, next));
    Run(30);
    EXPECT_LT(Ground(crowd->Position(id), stoppedAt), 1e-3f);

    ASSERT_TRUE(crowd->Resume(id));
    EXPECT_FALSE(crowd->IsStopped(id));
    Run(8 * 60);
    // `next` replaced the first goal while the agent was stopped, so Resume has to use the latest
    // destination.
    EXPECT_LT(Ground(crowd->Position(id), next), 0.3f);
    EXPECT_TRUE(crowd->HasPath(id));
}

TEST_F(NavCrowd, SpeedChangeTakesHoldWithinAFewFrames) {
    const AgentId id = Add({-8, 0, -8});
    ASSERT_TRUE(crowd->SetDestination(id, {8, 0, -8}));
    Run(60);
    EXPECT_NEAR(Speed(crowd->Velocity(id)), 3.5f, 0.1f);

    ASSERT_TRUE(crowd->SetSpeed(id, 1.0f));
    // Going from 3.5 to 1 m/s in 20 frames, a third of a second, takes about 7.5 m/s² of braking.
    Run(20);
    EXPECT_NEAR(Speed(crowd->Velocity(id)), 1.0f, 0.05f);

    // Speed 0 holds the agent where it is without dropping its path.
    ASSERT_TRUE(crowd->SetSpeed(id, 0.0f));
    Run(20);
    // Taken after 20 frames of braking, so the comparison below sees only drift.
    const Vector3 heldAt = crowd->Position(id);
    Run(30);
    EXPECT_LT(Ground(crowd->Position(id), heldAt), 1e-3f);
    EXPECT_TRUE(IsFinite(crowd->Position(id)));
    EXPECT_TRUE(crowd->HasPath(id));

    ASSERT_TRUE(crowd->SetSpeed(id, 3.5f));
    Run(60);
    EXPECT_NEAR(Speed(crowd->Velocity(id)), 3.5f, 0.1f);
    EXPECT_EQ(crowd->Params(id)->speed, 3.5f);
}

TEST_F(NavCrowd, AccelerationBoundsTheSpeedUp) {
    struct Case {
        float acceleration, expectedAfterTenthOfASecond;
    };
    // Six frames are 0.1 s: 8 m/s² gives 0.8 m/s, while 60 m/s² would give 6 m/s and is capped by
    // the speed of 3.5.
    for (const Case c : {Case{8.0f, 0.8f}, Case{60.0f, 3.5f}}) {
        SCOPED_TRACE(c.acceleration);
        const AgentId id = Add({-8, 0, -8});
        ASSERT_TRUE(crowd->SetAcceleration(id, c.acceleration));
        ASSERT_TRUE(crowd->SetDestination(id, {8, 0, -8}));
        Run(6);
        EXPECT_NEAR(Speed(crowd->Velocity(id)), c.expectedAfterTenthOfASecond, 0.1f);
        // Frees the spot, so the second case starts with no neighbour to steer around.
        crowd->RemoveAgent(id);
    }
}

TEST_F(NavCrowd, RefusesParametersOutOfRange) {
    const AgentId id = Add({-8, 0, -8});
    EXPECT_FALSE(crowd->SetSpeed(id, -1.0f));
    EXPECT_FALSE(crowd->SetSpeed(id, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(crowd->SetAcceleration(id, -1.0f));
    EXPECT_FALSE(crowd->SetRadius(id, 0.0f));
    EXPECT_FALSE(crowd->SetRadius(id, 1.5f));  // wider than the crowd's maxAgentRadius of 1
    // One line for each of the five refused calls above.
    EXPECT_EQ(lines.size(), 5u);
    const AgentParams p = *crowd->Params(id);
    EXPECT_EQ(p.speed, AgentParams{}.speed);
    EXPECT_EQ(p.radius, AgentParams{}.radius);

    lines.clear();
    // A refused agent takes no place: the count below is still 1, the agent added at the start.
    for (const AgentParams& bad : {AgentParams{.radius = 0}, AgentParams{.radius = 2},
                                   AgentParams{.height = 0}, AgentParams{.speed = -1}}) {
        EXPECT_FALSE(crowd->AddAgent({-5, 0, -5}, bad).has_value());
    }
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(crowd->AgentCount(), 1);

    lines.clear();
    // The parameters are checked before they are stored, so one bad height leaves the old height
    // in force.
    EXPECT_FALSE(crowd->SetParams(id, AgentParams{.height = -1}));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(crowd->Params(id)->height, AgentParams{}.height);
    ASSERT_TRUE(crowd->SetParams(id, AgentParams{.radius = 0.3f, .height = 1.5f, .speed = 2.0f}));
    EXPECT_EQ(*crowd->Params(id), (AgentParams{.radius = 0.3f, .height = 1.5f, .speed = 2.0f}));
}

// Follows one agent through None, Pending, Complete and Velocity. The steps build on each other,
// so their order matters.
TEST_F(NavCrowd, MoveStatesThroughAWalkAClearedPathAndAForgottenDestination) {
    const Vector3 goal{8, 0, -8};
    const AgentId id = Add({-8, 0, -8});
    EXPECT_EQ(crowd->GetMoveState(id), MoveState::None);
    EXPECT_FALSE(crowd->PathEnd(id).has_value());
    ASSERT_TRUE(crowd->SetDestination(id, goal));
    EXPECT_EQ(crowd->GetMoveState(id), MoveState::Pending);
    Run(60);
    ASSERT_EQ(crowd->GetMoveState(id), MoveState::Complete);
    bool reachesEnd = false;
    // A straight run: the only corner is the end.
    EXPECT_NEAR(crowd->CornerDistance(id, &reachesEnd), Ground(crowd->Position(id), goal), 0.05f);
    EXPECT_TRUE(reachesEnd);
    EXPECT_LT(Ground(*crowd->PathEnd(id), goal), 1e-3f);

    // Cleared as on arrival: standing, destination kept, Resume walks on.
    ASSERT_TRUE(crowd->ClearPath(id, true));
    EXPECT_EQ(crowd->GetMoveState(id), MoveState::None);
    EXPECT_EQ(Speed(crowd->Velocity(id)), 0.0f);
    EXPECT_EQ(crowd->CornerDistance(id), 0.0f);
    EXPECT_TRUE(crowd->Destination(id).has_value());
    ASSERT_TRUE(crowd->Resume(id));
    EXPECT_EQ(crowd->GetMoveState(id), MoveState::Pending);

    // Forgotten: Resume has nothing to go to, and the agent brakes rather than stopping dead.
    ASSERT_TRUE(crowd->ForgetDestination(id));
    EXPECT_FALSE(crowd->Destination(id).has_value());
    ASSERT_TRUE(crowd->Resume(id));
    EXPECT_EQ(crowd->GetMoveState(id), MoveState::None);
    Run(60);

    // A velocity request moves it along the floor without a path.
    const Vector3 from = crowd->Position(id);
    // One second at 2 m/s covers 2 m; the tolerance of 0.4 m leaves room for the speed-up from
    // rest.
    ASSERT_TRUE(crowd->MoveAtVelocity(id, {0, 0, 2}));
    EXPECT_EQ(crowd->GetMoveState(id), MoveState::Velocity);
    Run(60);
    EXPECT_NEAR(crowd->Position(id).z - from.z, 2.0f, 0.4f);
    // Stop also blocks velocity requests, so the next call is refused although the id is valid.
    ASSERT_TRUE(crowd->Stop(id));
    EXPECT_FALSE(crowd->MoveAtVelocity(id, {0, 0, 2}));
    // The crowd holds a single agent, so `id + 1` names none: the request is refused and the state
    // reads None.
    EXPECT_FALSE(crowd->MoveAtVelocity(id + 1, {0, 0, 2}));
    EXPECT_EQ(crowd->GetMoveState(id + 1), MoveState::None);
}

// Two agents walking at each other along one line pass with at least their radii between them.
TEST_F(NavCrowd, RadiusKeepsAgentsApart) {
    for (float radius : {0.4f, 0.9f}) {
        SCOPED_TRACE(radius);
        const AgentId a = Add({-5, 0, -5}), b = Add({5, 0, -5});
        ASSERT_TRUE(crowd->SetRadius(a, radius));
        ASSERT_TRUE(crowd->SetRadius(b, radius));
        ASSERT_TRUE(crowd->SetDestination(a, {5, 0, -5}));
        ASSERT_TRUE(crowd->SetDestination(b, {-5, 0, -5}));
        // Larger than any distance on the 20 x 20 m floor, whose diagonal is about 28 m, so the
        // first frame replaces it.
        float closest = 100.0f;
        for (int frame = 0; frame < 6 * 60; ++frame) {
            crowd->Update(kStep);
            closest = std::min(closest, Ground(crowd->Position(a), crowd->Position(b)));
        }
        // Centres must stay two radii apart, less 10 percent: 0.72 m for radius 0.4 and 1.62 m for
        // 0.9.
        EXPECT_GT(closest, 2.0f * radius * 0.9f);
        EXPECT_LT(Ground(crowd->Position(a), {5, 0, -5}), 0.5f);
        // Both agents leave before the next radius, or they would stand in the way of the new
        // pair.
        crowd->RemoveAgent(a);
        crowd->RemoveAgent(b);
    }
}

// ---- spawning, ids, warp ----

TEST_F(NavCrowd, SpawnWithNoMeshInReachIsReportedAndLeavesNothing) {
    // In turn: 2 m past the west edge, 5 m up, 20 m past the north edge, and midway between floor
    // and island.
    for (const Vector3& p : {Vector3{-12, 0, -5}, Vector3{-5, 5, -5}, Vector3{0, 0, 30}, Vector3{12, 0, 0}}) {
        lines.clear();
        EXPECT_FALSE(crowd->AddAgent(p, {}).has_value()) << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("no navigation mesh within"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(crowd->AgentCount(), 0);
}

// Covers a snap sideways off the wall, straight down and back over the floor's edge; 1 m on the
// ground is the most a snap may move the agent here.
TEST_F(NavCrowd, SpawnNearTheMeshIsSnappedOntoIt) {
    struct Case {
        Vector3 at;
        const char* what;
    };
    for (const Case& c :
         {Case{{-5, 0, -0.5f}, "in the band along the wall"}, Case{{-5, 0.8f, -5}, "0.8 m up"},
          Case{{-10.3f, 0, -5}, "just past the floor edge"}}) {
        SCOPED_TRACE(c.what);
        const AgentId id = Add(c.at);
        const Vector3 p = crowd->Position(id);
        EXPECT_TRUE(mesh->IsOnMesh(p, 0.05f));
        EXPECT_LT(Ground(p, c.at), 1.0f);
        // The snapped agent walks like any other.
        ASSERT_TRUE(crowd->SetDestination(id, {-5, 0, -3}));
        Run(4 * 60);
        EXPECT_LT(Ground(crowd->Position(id), {-5, 0, -3}), 0.3f);
        crowd->RemoveAgent(id);
    }
}

TEST_F(NavCrowd, FullCrowdAndRetiredIdsAreRefused) {
    // Room for two agents only, so the third add is refused and a later one must reuse the place
    // freed by `first`.
    ASSERT_TRUE(Remake({.maxAgents = 2}));
    const AgentId first = Add({-5, 0, -5});
    const AgentId second = Add({-3, 0, -5});
    EXPECT_FALSE(crowd->AddAgent({-1, 0, -5}, {}).has_value());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("full"), std::string::npos) << lines[0];

    ASSERT_TRUE(crowd->RemoveAgent(first));
    EXPECT_FALSE(crowd->RemoveAgent(first));
    const AgentId third = Add({-1, 0, -5});
    // A reused place gets a new id, which is what lets the crowd refuse calls made with the old
    // one.
    EXPECT_NE(third, first);
    EXPECT_EQ(crowd->AgentCount(), 2);
    // The retired id does not reach the agent that took its place.
    EXPECT_FALSE(crowd->IsAgent(first));
    EXPECT_FALSE(crowd->SetDestination(first, {5, 0, -5}));
    EXPECT_FALSE(crowd->Stop(first));
    EXPECT_FALSE(crowd->SetSpeed(first, 1.0f));
    // An unknown id reads as the zero vector, so callers need IsAgent to tell it from an agent
    // standing at the origin.
    EXPECT_EQ(crowd->Position(first), Vector3(0.0f));
    // Shows that the Stop sent to the retired id did not land on the agent now in its place.
    EXPECT_FALSE(crowd->IsStopped(third));
    EXPECT_NEAR(crowd->Position(third).x, -1.0f, 0.01f);
    EXPECT_TRUE(crowd->IsAgent(second));
}

TEST_F(NavCrowd, WarpMovesAtOnceAndKeepsTheDestination) {
    const Vector3 goal{8, 0, -8};
    const AgentId id = Add({-8, 0, -8});
    ASSERT_TRUE(crowd->SetDestination(id, goal));
    Run(30);

    ASSERT_TRUE(crowd->Warp(id, {-8, 0, 8}));
    EXPECT_LT(Ground(crowd->Position(id), {-8, 0, 8}), 0.01f);
    EXPECT_EQ(Speed(crowd->Velocity(id)), 0.0f);
    // A warp to a point with no mesh in reach fails and leaves the agent where the first warp put
    // it.
    EXPECT_FALSE(crowd->Warp(id, {0, 0, 30}));
    EXPECT_LT(Ground(crowd->Position(id), {-8, 0, 8}), 0.01f);

    // From the far side of the wall it now has to go round.
    Run(12 * 60);
    EXPECT_LT(Ground(crowd->Position(id), goal), 0.3f);
    EXPECT_TRUE(crowd->IsAgent(id));
}

TEST(NavCrowdCreate, RefusesSettingsOutOfRange) {
    std::optional<NavMesh> mesh = NavMesh::Bake(fixtures::Floor(), {}, {});
    ASSERT_TRUE(mesh.has_value());
    // No agents, too many agents, no radius, and a search box without height; each must give no
    // crowd and exactly one line.
    for (const CrowdSettings& bad :
         {CrowdSettings{.maxAgents = 0}, CrowdSettings{.maxAgents = 5000}, CrowdSettings{.maxAgentRadius = 0},
          CrowdSettings{.searchExtents = {1, 0, 1}}}) {
        std::vector<std::string> lines;
        EXPECT_FALSE(
            Crowd::Create(*mesh, bad, [&](std::string_view l) { lines.emplace_back(l); }).has_value());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("nav crowd not created"), std::string::npos);
    }
}

}  // namespace
}  // namespace nav
