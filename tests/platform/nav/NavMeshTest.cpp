/*
 * Bakes small triangle sets straight into a NavMesh, with no world or service, and checks the
 * answers it gives. The bake tests spoil a sound floor one way at a time and expect a single error
 * line and no mesh. The query tests share one baked level, a floor split by a wall with an island
 * beside it, and ask it for on-mesh answers, nearest points, paths and surface moves. Expected
 * positions allow for the band that the bake keeps clear along walls and floor edges. The last
 * test bakes a ramp to check heights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "NavFixtures.h"
#include "platform/nav/NavMesh.h"

namespace nav {
namespace {

using math::Vector3;

// Collects the lines a bake reports. The callback holds a pointer to this object, so the Sink must
// stay alive and in place while the callback is in use. Each line is copied into a string, since a
// view need not outlive the call.
struct Sink {
    std::vector<std::string> lines;
    ErrorSink Get() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

// Leaves height out, because the baked surface can sit a little above the floor it came from.
float Ground(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Bakes with the default settings, expecting no error line.
std::optional<NavMesh> BakeQuietly(const BakeInput& in) {
    Sink sink;
    std::optional<NavMesh> mesh = NavMesh::Bake(in, {}, sink.Get());
    // The streamed part is evaluated only when the check fails, which is when there is a first
    // line to read.
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
    return mesh;
}

// Bakes the level once per suite rather than once per test. Suites derived from this one share the
// static pointer but run one after another, each baking its own mesh and deleting it at the end.
// The tests only query the mesh, so their order does not matter.
class NavWalledFloor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::optional<NavMesh> baked = BakeQuietly(fixtures::WalledFloorWithIsland()))
            mesh = new NavMesh(std::move(*baked));
    }
    static void TearDownTestSuite() {
        delete mesh;
        // Without the reset, a later suite whose bake failed would find a dangling pointer here
        // and pass the check in SetUp.
        mesh = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the pointer
    // without checking it.
    void SetUp() override { ASSERT_NE(mesh, nullptr) << "the fixture did not bake"; }
    static NavMesh* mesh;
};
NavMesh* NavWalledFloor::mesh = nullptr;

// ---- bake ----

struct BakeFailure {
    const char* name;
    // Gets a sound floor and default settings, and changes whatever should make the bake fail.
    std::function<void(BakeInput&, BakeSettings&)> spoil;
    const char* expected;  // fragment of the one line reported
};

class BakeFailureTest : public ::testing::TestWithParam<BakeFailure> {};

TEST_P(BakeFailureTest, ReportsTheStepOnceAndGivesNoMesh) {
    BakeInput in = fixtures::Floor();
    BakeSettings settings;
    GetParam().spoil(in, settings);
    Sink sink;
    EXPECT_FALSE(NavMesh::Bake(in, settings, sink.Get()).has_value());
    // Fatal, because the checks below read the first line. It also catches a failure that is
    // reported twice.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].find("nav bake failed at "), std::string::npos) << sink.lines[0];
    EXPECT_NE(sink.lines[0].find(GetParam().expected), std::string::npos) << sink.lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Nav, BakeFailureTest,
    ::testing::Values(
        BakeFailure{"NoTriangles", [](BakeInput& in, BakeSettings&) { in = {}; }, "input: no triangles"},
        BakeFailure{"IndexPastTheVertices", [](BakeInput& in, BakeSettings&) { in.indices[4] = 7; },
                    "triangle 1 uses vertex 7 of 6"},
        BakeFailure{"NegativeIndexFromAMesh",
                    [](BakeInput& in, BakeSettings&) {
                        // The floor already has triangles 0 and 1, so this one is number 2. The
                        // message must name -1 itself: shifted by the 6 vertices already present
                        // it would become 5, a valid vertex, and the mistake would go unnoticed.
                        const std::vector<Vector3> v{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
                        const std::vector<int> t{0, -1, 2};
                        in.AddMesh(v, t);
                    },
                    "triangle 2 uses vertex -1"},
        BakeFailure{"IndexCountNotWholeTriangles",
                    [](BakeInput& in, BakeSettings&) { in.indices.pop_back(); }, "not a multiple of 3"},
        BakeFailure{
            "VertexNotFinite",
            [](BakeInput& in, BakeSettings&) { in.vertices[2].y = std::numeric_limits<float>::quiet_NaN(); },
            "vertex 2 is not finite"},
        BakeFailure{"ZeroCellSize", [](BakeInput&, BakeSettings& s) { s.cellSize = 0; },
                    "settings: cellSize"},
        BakeFailure{"VerticalSlopeLimit", [](BakeInput&, BakeSettings& s) { s.agentMaxSlope = 90; },
                    "agentMaxSlope"},
        BakeFailure{"AgentShorterThanThreeCells", [](BakeInput&, BakeSettings& s) { s.agentHeight = 0.2f; },
                    "agentHeight"},
        BakeFailure{"StrayTriangleFarAway",
                    [](BakeInput& in, BakeSettings&) {
                        // A tiny triangle stretches the input's bounds from a 20 m floor to more
                        // than 500 m, which is refused at the bounds step.
                        in.AddTriangle({500, 0, 500}, {500, 0, 501}, {501, 0, 500});
                    },
                    "bounds: the input spans"},
        BakeFailure{"OnlyWalls",
                    [](BakeInput& in, BakeSettings&) {
                        in = {};
                        // Both triangles stand upright, each at a constant z. The input is well
                        // formed, so the failure comes only once no walkable surface is left.
                        in.AddTriangle({0, 0, 0}, {0, 3, 0}, {5, 0, 0});
                        in.AddTriangle({0, 0, 2}, {0, 3, 2}, {5, 0, 2});
                    },
                    "polygon mesh: no walkable area"},
        BakeFailure{"FloorNarrowerThanTheAgent",
                    [](BakeInput& in, BakeSettings&) {
                        in = {};
                        // The top is 0.6 m wide, and the agent's radius of 0.4 m is taken off each
                        // side, so nothing remains.
                        in.AddBox({0, -0.5f, 0}, {0.3f, 0.5f, 0.3f});
                    },
                    "polygon mesh: no walkable area"}),
    [](const auto& info) { return std::string(info.param.name); });

// Level colliders and imported meshes do not agree on winding; both must bake the same floor.
TEST(NavMeshBake, FloorBakesWhicheverWayItsTrianglesFace) {
    for (bool isWoundUp : {true, false}) {
        SCOPED_TRACE(isWoundUp ? "wound up" : "wound down");
        std::optional<NavMesh> mesh = BakeQuietly(fixtures::Floor(isWoundUp));
        ASSERT_TRUE(mesh.has_value());
        // Asked at floor level in the middle, then by a path across the floor, so a mesh that
        // exists but lies elsewhere does not pass.
        EXPECT_TRUE(mesh->IsOnMesh({0, 0, 0}, 0.3f));
        EXPECT_TRUE(mesh->FindPath({-8, 0, -8}, {8, 0, 8}).IsComplete());
    }
}

TEST(NavMeshBake, MovedMeshKeepsAnsweringQueries) {
    std::optional<NavMesh> first = BakeQuietly(fixtures::Floor());
    std::optional<NavMesh> assigned = BakeQuietly(fixtures::WalledFloorWithIsland());
    ASSERT_TRUE(first && assigned);
    // Covers move construction and then move assignment onto a mesh that already holds a bake of
    // its own.
    NavMesh moved = std::move(*first);
    *assigned = std::move(moved);
    EXPECT_TRUE(assigned->IsOnMesh({0, 0, 0}, 0.3f));
    const NavPath path = assigned->FindPath({-5, 0, -5}, {-5, 0, 5});
    EXPECT_TRUE(path.IsComplete());
    // The straight way is 10 m, while the way round the wall is about 25 m, so the length tells
    // which mesh is answering.
    EXPECT_LT(path.Length(), 10.5f);  // the plain floor took the walled one's place
}

// ---- on-mesh test ----

struct OnMeshCase {
    const char* name;
    Vector3 point;
    bool expected;
};

class OnMeshTest : public NavWalledFloor, public ::testing::WithParamInterface<OnMeshCase> {};

TEST_P(OnMeshTest, AnswersForThePointOverTheSurface) {
    EXPECT_EQ(mesh->IsOnMesh(GetParam().point, 0.3f), GetParam().expected);
}

// Three rows at one spot bracket the height: 0.3 m above the floor still counts, 0.9 m above and
// 0.6 m below do not. Sideways there is no such slack: x = -9.8 is over the floor, which ends at
// -10, but inside the 0.4 m band, so it is off the mesh. The island is on the mesh although no
// path leads there.
INSTANTIATE_TEST_SUITE_P(Nav, OnMeshTest,
                         ::testing::Values(OnMeshCase{"OpenFloor", {-5, 0, -5}, true},
                                           OnMeshCase{"JustAboveTheFloor", {-5, 0.3f, -5}, true},
                                           OnMeshCase{"HalfAMetreOffTheWall", {-5, 0, -1.25f}, true},
                                           OnMeshCase{"NineTenthsOfAMetreUp", {-5, 0.9f, -5}, false},
                                           OnMeshCase{"BelowTheFloor", {-5, -0.6f, -5}, false},
                                           OnMeshCase{"InTheBandAlongTheWall", {-5, 0, -0.5f}, false},
                                           OnMeshCase{"InsideTheWall", {-5, 0, 0}, false},
                                           OnMeshCase{"OnTopOfTheWall", {-5, 3, 0}, false},
                                           OnMeshCase{"InTheBandAlongTheFloorEdge", {-9.8f, 0, -5}, false},
                                           OnMeshCase{"PastTheFloorEdge", {-11, 0, -5}, false},
                                           OnMeshCase{"Island", {16, 0, 0}, true},
                                           OnMeshCase{"BetweenFloorAndIsland", {12, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWalledFloor, FindNearestSnapsOutOfTheWallBandAndFindsNothingFarAway) {
    // The point lies in the band on the wall's negative side. The nearest mesh is straight out
    // from the wall, so z moves and x stays.
    const std::optional<Vector3> snapped = mesh->FindNearest({-5, 0, -0.5f}, {1, 1, 1});
    ASSERT_TRUE(snapped.has_value());
    EXPECT_LT(snapped->z, -0.6f);
    EXPECT_NEAR(snapped->x, -5.0f, 0.05f);
    // The tight tolerance also checks the returned height, which has to be that of the surface.
    EXPECT_TRUE(mesh->IsOnMesh(*snapped, 0.05f));
    // The library reports success with no polygon here.
    EXPECT_FALSE(mesh->FindNearest({0, 0, 30}, {1, 1, 1}).has_value());
    // Right over open floor but 5 m up, beyond the 1 m the search reaches vertically.
    EXPECT_FALSE(mesh->FindNearest({-5, 5, -5}, {1, 1, 1}).has_value());
}

// ---- paths ----

TEST_F(NavWalledFloor, PathGoesRoundTheWallEnd) {
    const Vector3 from{-5, 0, -5}, to{-5, 0, 5};
    const NavPath path = mesh->FindPath(from, to);
    ASSERT_EQ(path.status, PathStatus::Complete);
    // A start, at least one turn and an end; a single straight segment would run through the wall.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(Ground(path.corners.front(), from), 0.05f);
    EXPECT_LT(Ground(path.corners.back(), to), 0.05f);
    // Every crossing of the wall line lies past its end, clear of the band kept along it.
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i - 1], b = path.corners[i];
        // Only segments that change sides matter. Ends on different sides also have different z,
        // so the division below cannot be by zero.
        if ((a.z < 0) == (b.z < 0)) continue;
        // The x at which the segment meets z = 0. From (6.6, -1) to (6.8, 1) it is 6.6 + 0.2 * 1 /
        // 2 = 6.7, past the limit of 6.3.
        const float x = a.x + (b.x - a.x) * (0 - a.z) / (b.z - a.z);
        EXPECT_GT(x, fixtures::kWallEndX + 0.3f) << "segment " << i;
    }
    // Twice the distance from (-5, -5) to (6.4, 0), about 24.9 m, so the length must fall between
    // 24.7 and 26.4.
    const float around = 2.0f * std::hypot(fixtures::kWallEndX + 0.4f + 5.0f, 5.0f);  // via (6.4, 0)
    // The ideal path grazes the corner of the band; the baked outline cuts it a little wider.
    EXPECT_GT(path.Length(), around - 0.2f);
    EXPECT_LT(path.Length(), around + 1.5f);
}

TEST_F(NavWalledFloor, IslandGoalGivesAPartialPathEndingOnTheStartsSide) {
    // The goal is on the mesh but not connected to the start, which is why the status is Partial
    // and not Invalid.
    const NavPath path = mesh->FindPath({-5, 0, -5}, {16, 0, 0});
    ASSERT_EQ(path.status, PathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().x, 10.0f);
    EXPECT_GT(path.corners.back().x, 9.0f);  // as near to the island as the floor gets
    EXPECT_FALSE(path.IsComplete());
}

TEST_F(NavWalledFloor, PathWithAnEndOffTheMeshIsInvalid) {
    // An end too far away is tried as goal and as start. The third pair has its goal over open
    // floor but 5 m too high.
    for (const auto& [from, to] : {std::pair<Vector3, Vector3>{{-5, 0, -5}, {0, 0, 30}},
                                   std::pair<Vector3, Vector3>{{0, 0, 30}, {-5, 0, -5}},
                                   std::pair<Vector3, Vector3>{{-5, 0, -5}, {-5, 5, 5}}}) {
        const NavPath path = mesh->FindPath(from, to);
        EXPECT_EQ(path.status, PathStatus::Invalid);
        EXPECT_TRUE(path.corners.empty());
    }
}

// ---- surface moves ----

struct SurfaceMove {
    const char* name;
    Vector3 from, to;
    // Only x and z are compared; the height is checked by asking whether the end lies on the mesh.
    Vector3 expected;  // ground position where the move ends
    float tolerance;
};

class SurfaceMoveTest : public NavWalledFloor, public ::testing::WithParamInterface<SurfaceMove> {};

TEST_P(SurfaceMoveTest, EndsWhereTheMeshLetsIt) {
    const SurfaceMove& c = GetParam();
    const std::optional<Vector3> end = mesh->MoveAlongSurface(c.from, c.to);
    ASSERT_TRUE(end.has_value());
    EXPECT_NEAR(end->x, c.expected.x, c.tolerance);
    EXPECT_NEAR(end->z, c.expected.z, c.tolerance);
    EXPECT_TRUE(mesh->IsOnMesh(*end, 0.05f)) << end->x << " " << end->y << " " << end->z;
}

// Ends on open floor are held to 0.02 m; ends against a wall or edge get 0.25 m, since the baked
// outline follows them only roughly. The slanted move keeps its full 2 m along x while z stops at
// the band. The blocked long run shows that a surface move does not look for a way round: it ends
// at the wall even though a path exists past its end.
INSTANTIATE_TEST_SUITE_P(
    Nav, SurfaceMoveTest,
    ::testing::Values(
        SurfaceMove{"OpenFloor", {-5, 0, -5}, {-3, 0, -4}, {-3, 0, -4}, 0.02f},
        // Heading into the wall at a slant keeps the share of the move along it.
        SurfaceMove{"SlidesAlongTheWall", {-5, 0, -2}, {-3, 0, 2}, {-3, 0, -0.8f}, 0.25f},
        SurfaceMove{"StraightIntoTheWall", {-5, 0, -2}, {-5, 0, 2}, {-5, 0, -0.8f}, 0.25f},
        SurfaceMove{"StopsAtTheFloorEdge", {-5, 0, -5}, {-15, 0, -5}, {-9.6f, 0, -5}, 0.25f},
        // Far longer than one step's search reaches.
        SurfaceMove{"LongRunAcrossTheLevel", {-8, 0, -5}, {8, 0, -6}, {8, 0, -6}, 0.02f},
        SurfaceMove{"LongRunRoundTheWallEndIsBlocked", {-8, 0, -3}, {-8, 0, 3}, {-8, 0, -0.8f}, 0.25f},
        SurfaceMove{"StartInTheWallBandIsSnappedOut", {-5, 0, -0.5f}, {-4, 0, -0.5f}, {-4, 0, -0.8f}, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWalledFloor, SurfaceMoveFromNowhereGivesNothing) {
    // One start lies far off to the side, the other 6 m above the floor; neither has mesh near
    // enough to start from.
    EXPECT_FALSE(mesh->MoveAlongSurface({0, 0, 30}, {0, 0, 31}).has_value());
    EXPECT_FALSE(mesh->MoveAlongSurface({-5, 6, -5}, {-4, 6, -5}).has_value());
}

// A ramp box pitched up towards +z: its top face rises at 15 degrees from where it leaves the floor.
TEST(NavMeshSurface, MoveFollowsTheHeightOfARamp) {
    const float pitch = glm::radians(15.0f);
    const Vector3 center{0, 0, 4};
    const float halfHeight = 0.5f;
    BakeInput in = fixtures::Floor();
    // A positive turn about x lowers the +z end, so the angle is negated to make the ramp rise
    // that way.
    in.AddBox(center, {2, halfHeight, 3}, glm::angleAxis(-pitch, Vector3{1, 0, 0}));
    std::optional<NavMesh> mesh = BakeQuietly(in);
    ASSERT_TRUE(mesh.has_value());
    // Height of the top face above x = 0.
    auto rampHeight = [&](float z) {
        // Follows from turning the box about its centre. At z = 4 it gives 0.5 / cos 15° = 0.52,
        // at z = 6 about 1.05. At z = 1 it gives -0.29, where the top face is still below the
        // floor.
        return (halfHeight + std::sin(pitch) * (z - center.z)) / std::cos(pitch);
    };

    for (float z : {1.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
        SCOPED_TRACE(z);
        // Both ends are given at y = 0, so any height in the result comes from the surface and not
        // from the target.
        const std::optional<Vector3> end = mesh->MoveAlongSurface({0, 0, -3}, {0, 0, z});
        ASSERT_TRUE(end.has_value());
        EXPECT_NEAR(end->z, z, 0.02f);
        // Up to about z = 2.07 the ramp is buried, and the floor at height 0 is the surface walked
        // on.
        const float floor = std::max(0.0f, rampHeight(z));
        // The surface sits up to a cell height (0.1 m) over what it was baked from.
        EXPECT_GT(end->y, floor - 0.1f);
        EXPECT_LT(end->y, floor + 0.25f);
    }
    // Walking back down ends on the floor again.
    const std::optional<Vector3> down = mesh->MoveAlongSurface({0, 1.3f, 5.5f}, {0, 1.3f, -2});
    ASSERT_TRUE(down.has_value());
    EXPECT_NEAR(down->z, -2.0f, 0.02f);
    // The target was given at 1.3 m, so a low result shows that the move followed the ramp down.
    EXPECT_LT(down->y, 0.25f);
}

}  // namespace
}  // namespace nav
