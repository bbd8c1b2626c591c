/*
 * Runs NavService inside a stepped world, with scenes whose boxes serve as level geometry. Loading
 * a scene bakes nothing by itself: the mesh is made when a step, a query or a waking agent needs
 * it, and is kept until the triangles or settings change. Tests therefore load a scene, trigger
 * the need, and then read the bake count, the mesh problem and the error log. Agents are followed
 * through scene changes, failed bakes and changes of crowd size, and the service's own point
 * queries are checked last.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "NavWorldFixture.h"

namespace nav::testing {
namespace {

using NavScene = NavWorld;

// ---- baking ----

TEST_F(NavScene, BakesTheRunningSceneOnceAndKeepsTheMeshForTheSameTriangles) {
    LoadWalledFloor();
    EXPECT_EQ(service->BakeCount(), 0);  // nothing asked yet
    world.Step();
    EXPECT_EQ(service->BakeCount(), 1);
    ASSERT_TRUE(service->HasMesh());
    EXPECT_TRUE(service->MeshProblem().empty());
    world.RunFrames(10);
    // Further frames must not bake again while the scene stays the same.
    EXPECT_EQ(service->BakeCount(), 1);

    // The level restarted: the same triangles and settings keep the mesh.
    LoadWalledFloor({}, "Level");
    world.Step();
    // The count is still 1 although the scene was loaded anew, so it is the geometry that decides,
    // not the load.
    EXPECT_EQ(service->BakeCount(), 1);
    EXPECT_TRUE(service->HasMesh());
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
}

TEST_F(NavScene, SceneChangeRebakesAndSurvivorsWalkOnTheNewMesh) {
    LoadWalledFloor({AgentObject("Scout", {-5, 0, -5})}, "Walled");
    NavMeshAgent* scout = AgentAt("/Scout");
    // Takes the agent out of the scene's lifetime, which also keeps the scout pointer valid after
    // the next load.
    world.DontDestroyOnLoad(&scout->gameObject());
    const Vector3 goal{-5, 0, 5};
    ASSERT_TRUE(scout->SetDestination(goal));
    world.RunFrames(30);
    // Establishes that the wall blocks the straight way in the first scene; the same move is
    // repeated on the second mesh and must then arrive.
    const std::optional<Vector3> blocked = service->MoveAlongSurface({-5, 0, -5}, goal);
    ASSERT_TRUE(blocked.has_value());
    EXPECT_LT(blocked->z, -fixtures::kWallHalfThickness);

    // The next scene has the floor without the wall, and a pad far east.
    Load({WalledFloorObjects()[0],
          ObjectWith("Pad", {40, -0.1f, 0}, {{"type", "LevelBox"}, {"halfExtents", {3, 0.1, 3}}})},
         "Open");
    world.Step();
    EXPECT_EQ(service->BakeCount(), 2);
    // The pad exists only in the second scene, so a hit here means the new mesh is in use.
    EXPECT_TRUE(service->SamplePosition({40, 0, 0}, 0.5f));
    const std::optional<Vector3> open = service->MoveAlongSurface({-5, 0, -5}, goal);
    ASSERT_TRUE(open.has_value());
    EXPECT_LT(Ground(*open, goal), 0.05f);

    // The survivor was placed on the new mesh and takes the straight way now.
    ASSERT_TRUE(scout->IsOnNavMesh());
    // The destination was set on the old mesh and is not set again; the service has to carry it
    // over.
    EXPECT_TRUE(scout->HasPath());
    bool crossedWhereTheWallWas = false;
    // At most 360 steps, so an agent that never arrives fails the checks below instead of hanging
    // the test.
    for (int frame = 0; frame < 6 * 60 && scout->HasPath(); ++frame) {
        world.Step();
        const Vector3 p = scout->transform().Position();
        // A way round the wall would cross z = 0 beyond x = 6. Crossing it at a negative x is
        // possible only where the wall stood.
        crossedWhereTheWallWas = crossedWhereTheWallWas || (std::fabs(p.z) < 0.2f && p.x < 0.0f);
    }
    EXPECT_TRUE(crossedWhereTheWallWas);
    EXPECT_LT(Ground(scout->transform().Position(), goal), 0.15f);
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
}

TEST_F(NavScene, AnAgentListedBeforeTheFloorFindsTheMeshWhenItWakes) {
    // The agent comes first in the scene: the floor is already active (the whole scene is, before
    // anything wakes), so the bake made for the agent sees it.
    std::vector<nlohmann::json> objects = {AgentObject("Guard", {-5, 0, -5})};
    // Appended after the agent, which keeps the agent first in the scene.
    for (const auto& o : WalledFloorObjects()) objects.push_back(o);
    Load(objects);
    NavMeshAgent* agent = AgentAt("/Guard");
    // Checked before any step: the agent was placed during the load itself.
    EXPECT_TRUE(agent->IsOnNavMesh());
    world.Step();
    // The step reuses the mesh baked for the agent rather than baking a second one.
    EXPECT_EQ(service->BakeCount(), 1);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    world.RunFrames(60);
    EXPECT_GT(Ground(agent->transform().Position(), {-5, 0, -5}), 2.0f);
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
}

struct FailureCase {
    const char* name;
    // Spoils the service's geometry source or settings before a scene is loaded.
    std::function<void(NavService&)> arrange;
    const char* fragment;
};

class SceneBakeFailure : public NavWorld, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SceneBakeFailure, LogsOneLineAndLeavesAgentsOffTheMesh) {
    // Has to precede the load, because the agent asks for the mesh as soon as it wakes.
    GetParam().arrange(*service);
    LoadWalledFloor({AgentObject("Guard", {-5, 0, -5})});
    // Several frames, so that a bake retried and reported on each of them would push the counts
    // below too high.
    world.RunFrames(10);
    EXPECT_EQ(ErrorsWith("nav: no navigation mesh for scene \"Level\": "), 1) << Errors();
    // The agent's line repeats the mesh problem in its text, so the fragment shows up twice.
    EXPECT_EQ(ErrorsWith(GetParam().fragment), 2) << Errors();  // the bake's line and the agent's
    EXPECT_FALSE(service->HasMesh());
    EXPECT_NE(service->MeshProblem().find(GetParam().fragment), std::string::npos) << service->MeshProblem();
    NavMeshAgent* agent = AgentAt("/Guard");
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(ErrorsWith("agent \"/Guard\" is not on the navigation mesh: there is none"), 1) << Errors();
    EXPECT_FALSE(service->SamplePosition({-5, 0, -5}, 1.0f));
    EXPECT_FALSE(service->MoveAlongSurface({-5, 0, -5}, {-5, 0, -4}).has_value());
    // Taken after the two queries above, so it also shows that asking without a mesh returns
    // nothing and logs nothing.
    EXPECT_EQ(world.log.ErrorCount(), 2) << Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Nav, SceneBakeFailure,
    ::testing::Values(FailureCase{"SourceReportsAFailure",
                                  [](NavService& s) {
                                      s.SetGeometrySource([](engine::World&, BakeInput&) { return false; });
                                  },
                                  "the geometry source reported a failure"},
                      FailureCase{"SourceThrows",
                                  [](NavService& s) {
                                      // The return type is spelled out because the body only
                                      // throws; it would otherwise be deduced as void and not fit
                                      // a source that returns bool.
                                      s.SetGeometrySource([](engine::World&, BakeInput&) -> bool {
                                          throw std::runtime_error("collider 7 has no shape");
                                      });
                                  },
                                  "the geometry source failed: collider 7 has no shape"},
                      FailureCase{"SourceGivesAnIndexOutOfRange",
                                  [](NavService& s) {
                                      s.SetGeometrySource([](engine::World&, BakeInput& in) {
                                          in.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
                                          // With three vertices the valid indices are 0 to 2, so 3
                                          // is the first one out of range.
                                          in.indices = {0, 1, 3};
                                          return true;
                                      });
                                  },
                                  "triangle 0 uses vertex 3 of 3"},
                      FailureCase{"SettingsOutOfRange",
                                  [](NavService& s) {
                                      BakeSettings bad;
                                      bad.agentMaxClimb = 2.0f;
                                      s.SetDefaultBakeSettings(bad);
                                  },
                                  "agentMaxClimb must be below agentHeight"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavScene, NoSourceOrNoGeometryIsQuietUntilAnAgentNeedsTheMesh) {
    // An empty function takes the source away again.
    service->SetGeometrySource({});
    LoadWalledFloor();
    world.RunFrames(3);
    EXPECT_FALSE(service->HasMesh());
    EXPECT_EQ(service->MeshProblem(), "no geometry source is set");
    // The reason is available through MeshProblem, but a scene without agents logs no error for
    // it.
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
    EXPECT_FALSE(MakeAgent("Guard", {-5, 0, -5})->IsOnNavMesh());
    EXPECT_EQ(
        ErrorsWith(
            "agent \"/Guard\" is not on the navigation mesh: there is none (no geometry source is set)"),
        1)
        << Errors();

    // Setting a source bakes at the next need and places the waiting agent.
    service->SetGeometrySource(CollectBoxes);
    // The agent made earlier is not touched by the test; this step bakes and places it.
    world.Step();
    EXPECT_TRUE(service->HasMesh());
    EXPECT_TRUE(AgentAt("/Guard")->IsOnNavMesh());

    // A scene with no level geometry has no mesh and says nothing.
    world.log.ClearEntries();
    Load({nlohmann::json{{"name", "Menu"}}}, "Menu");
    world.RunFrames(3);
    EXPECT_FALSE(service->HasMesh());
    EXPECT_EQ(service->MeshProblem(), "the scene has no level geometry");
    EXPECT_EQ(world.log.ErrorCount(), 0) << Errors();
}

TEST_F(NavScene, SceneSettingsShapeTheBakeAndBadOnesFailTheLoad) {
    // A point 0.7 m off the wall's face: clear of the default 0.4 m agent radius, but inside the 1
    // m radius set by the second scene.
    const Vector3 nearTheWall{-5, 0, fixtures::kWallHalfThickness + 0.7f};
    LoadWalledFloor();
    // No step has run, so this call is what bakes the mesh.
    ASSERT_NE(service->Mesh(), nullptr);
    EXPECT_TRUE(service->Mesh()->IsOnMesh(nearTheWall, 0.3f));

    LoadWalledFloor({ObjectWith("Nav", {0, 0, 0},
                                {{"type", "NavMeshSettings"}, {"agentRadius", 1.0}, {"cellSize", 0.25}})},
                    "Wide");
    const NavMesh* mesh = service->Mesh();
    ASSERT_NE(mesh, nullptr) << Errors();
    // The triangles are the same as before; the changed settings alone cause the second bake.
    EXPECT_EQ(service->BakeCount(), 2);
    EXPECT_EQ(mesh->Settings().agentRadius, 1.0f);
    EXPECT_EQ(mesh->Settings().cellSize, 0.25f);
    // A field the component leaves out keeps its default.
    EXPECT_EQ(mesh->Settings().agentHeight, BakeSettings{}.agentHeight);
    EXPECT_FALSE(mesh->IsOnMesh(nearTheWall, 0.3f));

    for (const auto& [field, value] : std::vector<std::pair<std::string, float>>{
             {"agentMaxSlope", 95.0f}, {"cellSize", 0.0f}, {"agentHeight", 0.2f}, {"agentRadius", -1.0f}}) {
        SCOPED_TRACE(field);
        const nlohmann::json bad =
            ObjectWith("Nav", {0, 0, 0}, {{"type", "NavMeshSettings"}, {field, value}});
        const engine::Result<void> loaded = world.LoadSceneFromData(SceneOf({bad}), "Bad");
        EXPECT_FALSE(loaded);
        // The message has to lead to the object, the component and the exact field that was
        // refused.
        EXPECT_NE(loaded.Error().find("object /Nav, component NavMeshSettings, field " + field),
                  std::string::npos)
            << loaded.Error();
    }
    // None of the four refused loads replaced the scene that was running.
    EXPECT_EQ(world.ActiveScene().Name(), "Wide");
}

// ---- queries ----

TEST_F(NavScene, SamplePositionFindsTheNearestPointWithinTheDistance) {
    LoadWalledFloor();
    Vector3 out{0.0f};
    ASSERT_TRUE(service->SamplePosition({-5, 0.6f, -5}, 1.0f, &out));
    EXPECT_LT(Ground(out, {-5, 0, -5}), 1e-3f);
    EXPECT_NEAR(out.y, 0.0f, 0.15f);
    // The floor's edge band ends 9.6 m out.
    EXPECT_FALSE(service->SamplePosition({0, 0, 12}, 1.0f, &out));
    // From z = 12 to the mesh edge at 9.6 is 2.4 m, so a reach of 1 m misses and 3 m finds it.
    ASSERT_TRUE(service->SamplePosition({0, 0, 12}, 3.0f, &out));
    EXPECT_NEAR(out.z, 10.0f - BakeSettings{}.agentRadius, 0.25f);
    EXPECT_FALSE(service->SamplePosition({0, 0, 40}, 10.0f));

    EXPECT_FALSE(service->SamplePosition({0, 0, 0}, -1.0f));
    // NaN compares false with everything, so it needs refusing as much as a negative distance
    // does.
    EXPECT_FALSE(service->SamplePosition({0, 0, 0}, std::numeric_limits<float>::quiet_NaN()));
    // One line for each of the two bad distances; the misses above are ordinary answers and log no
    // such line.
    EXPECT_EQ(ErrorsWith("SamplePosition needs a maxDistance > 0"), 2) << Errors();
}

TEST_F(NavScene, MoveAlongSurfaceSlidesAlongWalls) {
    LoadWalledFloor();
    // Straight into the wall: stopped at its band, slid along it by the move's sideways share.
    const std::optional<Vector3> slid = service->MoveAlongSurface({-5, 0, -3}, {-3, 0, 3});
    ASSERT_TRUE(slid.has_value());
    EXPECT_LT(slid->z, -fixtures::kWallHalfThickness);
    // The move asks for 2 m along x, and more than half of that must survive the stop at the wall.
    EXPECT_GT(slid->x, -4.0f);
    // Free floor: all the way.
    const std::optional<Vector3> free = service->MoveAlongSurface({-5, 0, -3}, {-3, 0, -5});
    ASSERT_TRUE(free.has_value());
    EXPECT_LT(Ground(*free, {-3, 0, -5}), 0.01f);
    // From nowhere: nothing.
    EXPECT_FALSE(service->MoveAlongSurface({0, 0, 40}, {0, 0, 41}).has_value());
}

TEST_F(NavScene, CrowdCapacityChangeReplacesTheAgents) {
    LoadWalledFloor({AgentObject("A", {-5, 0, -5}), AgentObject("B", {5, 0, -5})});
    ASSERT_TRUE(AgentAt("/A")->IsOnNavMesh());
    CrowdSettings small;
    // Room for one agent: A keeps its place, while B is left out and reported once.
    small.maxAgents = 1;
    service->SetCrowdSettings(small);
    EXPECT_TRUE(AgentAt("/A")->IsOnNavMesh());
    EXPECT_FALSE(AgentAt("/B")->IsOnNavMesh());
    EXPECT_EQ(ErrorsWith("agent \"/B\" is not on the navigation mesh at (5.00, "), 1) << Errors();
    EXPECT_EQ(ErrorsWith("the crowd is full"), 1) << Errors();
    // Raising the limit again places B at once, with no step and no call on the agent.
    service->SetCrowdSettings(CrowdSettings{});
    EXPECT_TRUE(AgentAt("/B")->IsOnNavMesh());
    EXPECT_EQ(service->GetCrowd()->AgentCount(), 2);
}

}  // namespace
}  // namespace nav::testing
