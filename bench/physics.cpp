// Collision query costs through the collider components, beside the bare collision-library call on
// the very same collision world.
#include "platform/physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <vector>

#include "BenchSupport.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"

namespace {

using math::Vector3;

// The least a caller of the library must write to get every hit of a sweep: keep the fraction at 1
// so later hits are not clipped.
struct BareAllHits : btCollisionWorld::ConvexResultCallback {
    int count = 0;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
        ++count;
        return m_closestHitFraction;
    }
};

// A level 100 m wide: a floor and `count` boxes of mixed sizes and headings, 20 to a row, in rows 10 m
// apart (200 boxes make 100 x 100 m), all under one root, as a loaded level scene has them.
std::vector<engine::GameObject*> BuildLevel(engine::World& world, int count) {
    engine::GameObject* level = world.CreateGameObject("Level");
    const float length = float((count + 19) / 20) * 10.0f;
    auto* floor = world.CreateGameObject("Floor", level)->AddComponent<physics::BoxCollider>();
    floor->size = {100, 1, length};
    floor->transform().SetPosition({0, -0.5f, length * 0.5f - 50.0f});
    std::vector<engine::GameObject*> boxes;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = world.CreateGameObject("Box", level);
        go->transform().SetPosition({float(i % 20) * 5.0f - 47.5f, 1.0f, float(i / 20) * 10.0f - 45.0f});
        go->transform().SetLocalEulerAngles({0, float((i * 37) % 90), 0});
        auto* box = go->AddComponent<physics::BoxCollider>();
        box->size = {1.0f + float((i * 7) % 3), 2.0f + float((i * 5) % 3), 1.0f + float((i * 3) % 2)};
        boxes.push_back(go);
    }
    world.Step();  // the sizes set after the boxes joined are taken up
    return boxes;
}

// One sight-line sweep of 30 m, radius 0.3 m, along a row of boxes, in a level of range(0) boxes: the
// cost of a query follows what moved, not how many colliders there are. Also with 10 boxes far away
// moved before each sweep (moved10_ratio), as NPCs walking elsewhere move theirs.
void BM_SphereCastAllThroughColliders(benchmark::State& state) {
    engine::World world;
    world.log.SetEcho(false);
    const std::vector<engine::GameObject*> boxes = BuildLevel(world, int(state.range(0)));
    physics::Physics& physics = physics::Physics::Of(world);
    const Vector3 origin{-50.0f, 1.0f, -45.0f};
    const Vector3 direction{1.0f, 0.0f, 0.0f};
    const float radius = 0.3f, length = 30.0f;

    std::size_t hits = 0;
    for (auto _ : state) {
        std::vector<physics::RaycastHit> found = physics.SphereCastAll(origin, radius, direction, length);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    const int reps = 5000;
    auto ourSweep = [&] {
        std::vector<physics::RaycastHit> found = physics.SphereCastAll(origin, radius, direction, length);
        benchmark::DoNotOptimize(found.data());
    };
    // The body-level scene alone, and the full collider check alone, to show where our cost goes.
    auto sceneSweep = [&] {
        auto found = physics.Scene().SphereCastAll(origin, radius, direction, length, physics::kAllLayers);
        benchmark::DoNotOptimize(found.data());
    };
    int turn = 0;
    auto movedSweep = [&] {
        ++turn;
        for (std::size_t k = boxes.size() - 10; k < boxes.size(); ++k)
            boxes[k]->transform().SetLocalEulerAngles({0, float(turn % 90), 0});
        ourSweep();
    };

    btCollisionWorld& bare = physics.Scene().CollisionWorld();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), btVector3(origin.x, origin.y, origin.z));
    const btTransform to(btQuaternion::getIdentity(), btVector3(origin.x + length * direction.x, origin.y,
                                                                origin.z + length * direction.z));
    long bareHits = 0, bareCalls = 0;
    auto bareSweep = [&] {
        BareAllHits callback;
        callback.m_collisionFilterGroup = -1;
        bare.convexSweepTest(&sphere, from, to, callback);
        bareHits += callback.count;
        ++bareCalls;
        benchmark::DoNotOptimize(bareHits);
    };
    // Alternating rounds, the least of each, so that the load of a shared machine falls on both sides.
    double ours = 0, sceneOnly = 0, withMoves = 0, bareNs = 0;
    for (int round = 0; round < 7; ++round) {
        const double o = bench::MeanNs(reps / 7, ourSweep), b = bench::MeanNs(reps / 7, bareSweep);
        const double sc = bench::MeanNs(reps / 7, sceneSweep), m = bench::MeanNs(reps / 7, movedSweep);
        ours = round == 0 ? o : std::min(ours, o);
        bareNs = round == 0 ? b : std::min(bareNs, b);
        sceneOnly = round == 0 ? sc : std::min(sceneOnly, sc);
        withMoves = round == 0 ? m : std::min(withMoves, m);
    }
    const double sync = bench::MeanNs(20, [&] { physics.SyncTransforms(); });

    bench::ReportRatio(state, ours, bareNs);
    state.counters["hits"] = double(hits);
    state.counters["bare_hits"] = double(bareHits) / double(bareCalls);
    state.counters["scene_only_ns"] = sceneOnly;
    state.counters["sync_all_ns"] = sync;
    state.counters["moved10_ratio"] = withMoves / bareNs;
    state.counters["colliders"] = double(physics.CollidersInQueries().size());
}
BENCHMARK(BM_SphereCastAllThroughColliders)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
