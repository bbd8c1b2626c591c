// Navigation costs: the per-frame crowd step of the service beside the bare crowd update on the same
// mesh and agents, the player's surface move beside the bare library move, and the bake of a
// 100 x 100 m level against the frame budget.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "platform/engine/Engine.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavService.h"

namespace {

using math::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevelHalf = 50.0f;

// A 100 x 100 m floor with 80 boxes on a jittered grid (1-4 m wide, 1-3 m tall), the kind of level the
// game bakes: about a thousand triangles.
nav::BakeInput Level() {
    nav::BakeInput in;
    in.AddBox({0, -0.1f, 0}, {kLevelHalf, 0.1f, kLevelHalf});
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 10; ++col) {
            const float x = -45.0f + col * 10.0f + next() * 4.0f - 2.0f;
            const float z = -43.75f + row * 12.5f + next() * 4.0f - 2.0f;
            const Vector3 half{0.5f + next() * 1.5f, 0.5f + next(), 0.5f + next() * 1.5f};
            in.AddBox({x, half.y, z}, half);
        }
    return in;
}

bool LevelSource(engine::World&, nav::BakeInput& input) {
    input = Level();
    return true;
}

// Start and goal of agent i of n: a grid over the west and east strips, each crossing to the other side.
void AgentRoute(int i, int n, Vector3& start, Vector3& goal) {
    const int perRow = n <= 10 ? n : 25;
    const float x = -47.0f + static_cast<float>(i % perRow) * (94.0f / static_cast<float>(perRow));
    const float z = -47.0f + static_cast<float>(i / perRow) * 2.3f;
    start = {x, 0, z};
    goal = {-x * 0.9f, 0, -z * 0.9f};
}

struct ServiceCrowd {
    engine::World world;
    nav::NavService* service = nullptr;
    std::vector<nav::NavMeshAgent*> agents;

    explicit ServiceCrowd(int n) {
        world.log.SetEcho(false);
        service = &nav::NavService::Install(world, LevelSource);
        nav::CrowdSettings crowd;
        crowd.maxAgents = 1024;
        service->SetCrowdSettings(crowd);
        for (int i = 0; i < n; ++i) {
            Vector3 start, goal;
            AgentRoute(i, n, start, goal);
            engine::GameObject* go = world.CreateGameObject("Agent");
            go->transform().SetPosition(start);
            agents.push_back(go->AddComponent<nav::NavMeshAgent>());
            agents.back()->SetDestination(goal);
        }
        world.Step();  // sets the frame time the step reads
    }
};

// The same agents on the same mesh through the library alone, with the parameters the crowd gives them.
struct BareCrowd {
    dtCrowd* crowd = dtAllocCrowd();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    int placed = 0;

    BareCrowd(const nav::NavMesh& mesh, int n) {
        dtNavMesh* detour = const_cast<dtNavMesh*>(mesh.DetourMesh());
        crowd->init(1024, 1.0f, detour);
        query->init(detour, 2048);
        const float extents[3] = {1, 2, 1};
        dtQueryFilter filter;
        for (int i = 0; i < n; ++i) {
            Vector3 start, goal;
            AgentRoute(i, n, start, goal);
            dtCrowdAgentParams p{};
            p.radius = 0.5f;
            p.height = 2.0f;
            p.maxAcceleration = 8.0f;
            p.maxSpeed = 3.5f;
            p.collisionQueryRange = p.radius * 12.0f;
            p.pathOptimizationRange = p.radius * 30.0f;
            p.separationWeight = 2.0f;
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                            DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
            dtPolyRef ref = 0;
            float snapped[3];
            query->findNearestPoly(&start.x, extents, &filter, &ref, snapped);
            if (!ref) continue;  // inside a box: the service leaves it off the mesh too
            const int index = crowd->addAgent(snapped, &p);
            placed += index >= 0 ? 1 : 0;
            ref = 0;
            query->findNearestPoly(&goal.x, extents, &filter, &ref, snapped);
            if (index >= 0 && ref) crowd->requestMoveTarget(index, ref, snapped);
        }
        crowd->update(kFrame, nullptr);  // as the service's first frame
    }
    ~BareCrowd() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
};

// One frame's crowd step for n walking agents: the service's step (parameter sync, the crowd update,
// arrival checks, transform writes) beside dtCrowd::update for the same agents. Both run the same
// frames from the same start, so the agents are in the same phase of their walk.
void BM_CrowdStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ServiceCrowd ours(n);
    BareCrowd bare(*ours.service->Mesh(), n);
    const int placed = ours.service->GetCrowd()->AgentCount();
    if (placed != bare.placed || placed < n * 9 / 10) {
        state.SkipWithError("the service and the bare crowd placed different agents");
        return;
    }
    for (auto _ : state) ours.service->Step();
    const int warmed = static_cast<int>(state.iterations());
    for (int i = 0; i < warmed; ++i) bare.crowd->update(kFrame, nullptr);

    const double oursNs = bench::MeanNs(120, [&] { ours.service->Step(); });
    const double bareNs = bench::MeanNs(120, [&] { bare.crowd->update(kFrame, nullptr); });
    bench::ReportRatio(state, oursNs, bareNs);
    state.counters["agents"] = placed;
    state.counters["per_agent_ns"] = oursNs / placed;
    state.counters["bare_per_agent_ns"] = bareNs / placed;
    state.counters["frame_budget_share"] = oursNs / bench::kFrameBudgetNs;
}
BENCHMARK(BM_CrowdStep)->Arg(10)->Arg(100)->Arg(1000)->Iterations(60)->Unit(benchmark::kMicrosecond);

// The player's scripted run: one frame's move along the surface (at 6 m/s) beside the bare
// findNearestPoly + moveAlongSurface + getPolyHeight it stands on.
void BM_SurfaceMove(benchmark::State& state) {
    ServiceCrowd ours(0);
    const nav::NavMesh& mesh = *ours.service->Mesh();
    const Vector3 from{-47, 0, -40}, step{0.1f, 0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(ours.service->MoveAlongSurface(from, from + step));
    const double oursNs = bench::MeanNs(
        20000, [&] { benchmark::DoNotOptimize(ours.service->MoveAlongSurface(from, from + step)); });

    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh.DetourMesh(), 2048);
    dtQueryFilter filter;
    const float extents[3] = {1, 2, 1};
    const Vector3 to = from + step;
    const double bareNs = bench::MeanNs(20000, [&] {
        dtPolyRef ref = 0, visited[16];
        float start[3], result[3], height = 0;
        int count = 0;
        query->findNearestPoly(&from.x, extents, &filter, &ref, start);
        query->moveAlongSurface(ref, start, &to.x, &filter, result, visited, &count, 16);
        if (count > 0) query->getPolyHeight(visited[count - 1], result, &height);
        benchmark::DoNotOptimize(height);
    });
    dtFreeNavMeshQuery(query);
    bench::ReportRatio(state, oursNs, bareNs);
}
BENCHMARK(BM_SurfaceMove)->Unit(benchmark::kNanosecond);

// Baking the 100 x 100 m level at a cell size of range(0) cm: the service's rebake (collecting the
// triangles, baking, making the crowd) beside the mesh bake alone, and against the frame budget: the
// bake belongs in the scene load, not in a frame.
void BM_BakeLevel(benchmark::State& state) {
    engine::World world;
    world.log.SetEcho(false);
    nav::NavService& service = nav::NavService::Install(world, LevelSource);
    nav::BakeSettings settings;
    settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
    // Two settings that bake the same mesh, taken in turn so that every rebake really bakes.
    nav::BakeSettings other = settings;
    other.detailSampleMaxError += 1e-3f;
    bool flip = false;
    auto rebake = [&] {
        service.SetDefaultBakeSettings((flip = !flip) ? other : settings);
        if (!service.Rebake()) state.SkipWithError("the level did not bake");
    };
    for (auto _ : state) rebake();
    const double oursNs = bench::MeanNs(3, rebake);
    const nav::BakeInput input = Level();
    const double bareNs =
        bench::MeanNs(3, [&] { benchmark::DoNotOptimize(nav::NavMesh::Bake(input, settings, {})); });
    bench::ReportRatio(state, oursNs, bareNs);
    state.counters["triangles"] = input.TriangleCount();
    state.counters["polygons"] = service.Mesh() ? service.Mesh()->PolygonCount() : 0;
    state.counters["bake_ms"] = oursNs / 1e6;
    state.counters["frame_budgets"] = oursNs / bench::kFrameBudgetNs;
}
BENCHMARK(BM_BakeLevel)->Arg(20)->Arg(30)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
