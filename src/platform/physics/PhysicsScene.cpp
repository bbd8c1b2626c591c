#include "platform/physics/PhysicsScene.h"

#include <LinearMath/btQuickprof.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/physics/Body.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/OverlapCollector.h"
#include "platform/physics/QueryFilter.h"
#include "platform/physics/RayHitCollector.h"
#include "platform/physics/SweepHitCollector.h"

namespace physics {

namespace {

// Below this length a direction has no usable heading (matches the math module's Normalized).
constexpr float kMinDirectionLength = 1e-5f;
constexpr float kMinRotationLength = 1e-6f;

using math::IsFinite;

// Empty when the pose can be used, otherwise what is wrong with it.
std::string PoseProblem(const Pose& pose) {
    if (!IsFinite(pose.position)) return "pose position is not finite";
    const math::Quaternion& q = pose.rotation;
    if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) {
        return "pose rotation is not finite";
    }
    if (glm::length(q) < kMinRotationLength) return "pose rotation is a zero quaternion";
    return {};
}

std::string LayerProblem(int layer) {
    if (layer < 0 || layer >= kLayerCount) return "layer " + std::to_string(layer) + " is outside 0..31";
    return {};
}

std::string BodyName(BodyId id) {
    return "body " + std::to_string(id);
}

// The library's default pools hold 4,096 contact manifolds and algorithms (about 4 MB written through
// when the scene is made, a few milliseconds of every process). A query-only world holds one
// algorithm and at most one manifold per pair test in flight; past the pool, the library allocates.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 32;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 32;
    return info;
}

}  // namespace

struct PhysicsScene::Impl {
    explicit Impl(ErrorSink errors)
        : errors(std::move(errors)), config(SmallPools()), dispatcher(&config), broadphase(&noPairs) {
        // Query-only: no pairs are ever needed, so the broadphase skips finding them when a body moves
        // (the null pair cache would throw them away anyway).
        broadphase.m_deferedcollide = true;
    }

    ~Impl() {
        for (auto& [id, body] : bodies) {
            if (body->isInWorld) world.removeCollisionObject(&body->Object());
        }
    }

    void Report(const std::string& line) const {
        std::string text = "physics: " + line;
        if (errors) {
            errors(text);
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
    }

    Body* Find(BodyId id) const {
        auto it = bodies.find(id);
        return it == bodies.end() ? nullptr : it->second.get();
    }

    // Find, reporting an unknown id on behalf of `operation`.
    Body* Require(BodyId id, const char* operation) const {
        Body* body = Find(id);
        if (body == nullptr) Report(UnknownLine(operation, id));
        return body;
    }

    static std::string UnknownLine(const char* operation, BodyId id) {
        return std::string(operation) + ": unknown " + BodyName(id);
    }

    // A refused change: its line goes to the sink, and the caller's result carries the same words.
    engine::Result<void> Refuse(const std::string& line) const {
        Report(line);
        return engine::Result<void>::Fail("physics: " + line);
    }

    void Insert(Body& body) {
        // Group = the layer bit, read by QueryFilter. Mask -1: the body itself never refuses a query.
        world.addCollisionObject(&body.Object(), body.Group(), -1);
        body.isInWorld = true;
    }

    void Extract(Body& body) {
        world.removeCollisionObject(&body.Object());
        body.isInWorld = false;
    }

    QueryFilter Filter(std::uint32_t layerMask, const QueryOptions& options) const {
        QueryFilter filter;
        filter.layerMask = layerMask;
        filter.includeTriggers = options.includeTriggers;
        filter.includeMeshes = options.includeMeshes;
        if (options.ignoreBody) filter.from = Find(*options.ignoreBody);
        return filter;
    }

    // Shared input check of the cast queries. False when the query cannot hit anything; `unit` and
    // `length` are then unset. Reports only non-finite input: a zero direction or distance is a
    // legitimate "nothing there" (a target standing exactly at the eye).
    bool PrepareCast(const char* operation, const math::Vector3& origin, const math::Vector3& direction,
                     float maxDistance, btVector3& unit, btScalar& length) const {
        if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
            Report(std::string(operation) +
                   ": origin and direction must be finite and the distance a number");
            return false;
        }
        float directionLength = glm::length(direction);
        if (directionLength < kMinDirectionLength || !(maxDistance > 0.0f)) return false;
        unit = ToBt(direction / directionLength);
        length = std::min(maxDistance, kMaxQueryDistance);
        return true;
    }

    // The nearest hit of a prepared ray.
    // Every hit of the ray, nearest first; with `ends`, shapes beyond the nearest hit it accepts are
    // skipped (RayHitCollector).
    std::vector<BodyHit> Hits(const char* operation, const math::Vector3& origin,
                              const math::Vector3& direction, float maxDistance, std::uint32_t layerMask,
                              const QueryOptions& options, const HitEnds* ends,
                              float endsBy = std::numeric_limits<float>::infinity()) const {
        btVector3 unit;
        btScalar length;
        if (!PrepareCast(operation, origin, direction, maxDistance, unit, length)) return {};
        if (layerMask == 0) return {};
        btVector3 from = ToBt(origin);
        RayHitCollector collector(Filter(layerMask, options), from, unit, length, false, ends, endsBy);
        world.rayTest(from, from + unit * length, collector);
        return collector.hits.TakeSorted();
    }

    std::optional<BodyHit> Nearest(const math::Vector3& origin, const btVector3& unit, btScalar length,
                                   std::uint32_t layerMask, const QueryOptions& options) const {
        if (layerMask == 0) return std::nullopt;
        btVector3 start = ToBt(origin);
        RayHitCollector collector(Filter(layerMask, options), start, unit, length, true);
        world.rayTest(start, start + unit * length, collector);
        std::vector<BodyHit> hits = collector.hits.TakeSorted();
        if (hits.empty()) return std::nullopt;
        return hits.front();
    }

    ErrorSink errors;
    // Order matters for destruction: the world refers to the broadphase, the dispatcher and the
    // configuration, so it is declared after them and destroyed first. Bodies are taken out of the
    // world in ~Impl before any of these go.
    std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    // Without a pair cache that drops everything, every add and every move would store pairs that
    // only a simulation step cleans up, and this world never steps.
    btNullPairCache noPairs;
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
};

namespace {
void NoTimingZone(const char*) {}
void NoTimingZoneEnd() {}
}  // namespace

PhysicsScene::PhysicsScene(ErrorSink errors) : impl(std::make_unique<Impl>(std::move(errors))) {
    // The library times every query in a tree of its own, shared by the process, that nothing here
    // reads; off once for all, so scenes on several threads share no state through it.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        btSetCustomEnterProfileZoneFunc(NoTimingZone);
        btSetCustomLeaveProfileZoneFunc(NoTimingZoneEnd);
    });
}

PhysicsScene::~PhysicsScene() = default;

engine::Result<void> PhysicsScene::AddBody(BodyId id, BodyDesc desc) {
    if (impl->Find(id) != nullptr) {
        return impl->Refuse("AddBody: " + BodyName(id) + " already exists");
    }
    std::string problem = desc.shape.Problem();
    if (problem.empty()) problem = LayerProblem(desc.layer);
    if (problem.empty()) problem = PoseProblem(desc.pose);
    if (!problem.empty()) {
        return impl->Refuse("AddBody: " + BodyName(id) + ": " + problem);
    }
    auto body = std::make_unique<Body>(id, std::move(desc));
    if (body->desc.isEnabled) impl->Insert(*body);
    impl->bodies.emplace(id, std::move(body));
    return {};
}

engine::Result<void> PhysicsScene::RemoveBody(BodyId id) {
    Body* body = impl->Find(id);
    if (body == nullptr) return impl->Refuse(Impl::UnknownLine("RemoveBody", id));
    for (BodyId other : body->ignored) {
        if (Body* partner = impl->Find(other)) partner->ignored.erase(id);
    }
    if (body->isInWorld) impl->Extract(*body);
    impl->bodies.erase(id);
    return {};
}

bool PhysicsScene::HasBody(BodyId id) const {
    return impl->Find(id) != nullptr;
}

std::size_t PhysicsScene::BodyCount() const {
    return impl->bodies.size();
}

const BodyDesc* PhysicsScene::FindBody(BodyId id) const {
    const Body* body = impl->Find(id);
    return body == nullptr ? nullptr : &body->desc;
}

engine::Result<void> PhysicsScene::SetPose(BodyId id, const Pose& pose) {
    Body* body = impl->Find(id);
    if (body == nullptr) return impl->Refuse(Impl::UnknownLine("SetPose", id));
    if (std::string problem = PoseProblem(pose); !problem.empty()) {
        return impl->Refuse("SetPose: " + BodyName(id) + ": " + problem);
    }
    body->desc.pose = pose;
    body->ApplyPose();
    // The broadphase keeps its own copy of the bounds and queries walk the broadphase first: without
    // this the body is found neither at its old place nor at its new one.
    if (body->isInWorld) impl->world.updateSingleAabb(&body->Object());
    return {};
}

engine::Result<void> PhysicsScene::SetShape(BodyId id, Shape shape) {
    Body* body = impl->Find(id);
    if (body == nullptr) return impl->Refuse(Impl::UnknownLine("SetShape", id));
    if (std::string problem = shape.Problem(); !problem.empty()) {
        return impl->Refuse("SetShape: " + BodyName(id) + ": " + problem);
    }
    bool wasInWorld = body->isInWorld;
    if (wasInWorld) impl->Extract(*body);
    body->ReplaceShape(std::move(shape));
    if (wasInWorld) impl->Insert(*body);
    return {};
}

engine::Result<void> PhysicsScene::SetLayer(BodyId id, int layer) {
    Body* body = impl->Find(id);
    if (body == nullptr) return impl->Refuse(Impl::UnknownLine("SetLayer", id));
    if (std::string problem = LayerProblem(layer); !problem.empty()) {
        return impl->Refuse("SetLayer: " + BodyName(id) + ": " + problem);
    }
    body->desc.layer = layer;
    // Queries read the layer from the broadphase group; a disabled body has no proxy and gets its
    // group from desc.layer when it is enabled again.
    if (btBroadphaseProxy* proxy = body->Object().getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = body->Group();
    }
    return {};
}

engine::Result<void> PhysicsScene::SetTrigger(BodyId id, bool isTrigger) {
    Body* body = impl->Find(id);
    if (body == nullptr) return impl->Refuse(Impl::UnknownLine("SetTrigger", id));
    body->desc.isTrigger = isTrigger;
    return {};
}

engine::Result<void> PhysicsScene::SetEnabled(BodyId id, bool isEnabled) {
    Body* body = impl->Find(id);
    if (body == nullptr) return impl->Refuse(Impl::UnknownLine("SetEnabled", id));
    body->desc.isEnabled = isEnabled;
    // Out of the world rather than flagged, so that disabled bodies cost queries nothing.
    if (isEnabled && !body->isInWorld) impl->Insert(*body);
    if (!isEnabled && body->isInWorld) impl->Extract(*body);
    return {};
}

engine::Result<void> PhysicsScene::IgnoreCollision(BodyId a, BodyId b, bool ignore) {
    Body* first = impl->Find(a);
    Body* second = impl->Find(b);
    if (first == nullptr || second == nullptr) {
        // Each unknown id gets its line; the result names the first.
        engine::Result<void> refused;
        if (first == nullptr) refused = impl->Refuse(Impl::UnknownLine("IgnoreCollision", a));
        if (second == nullptr) {
            engine::Result<void> other = impl->Refuse(Impl::UnknownLine("IgnoreCollision", b));
            if (refused) refused = std::move(other);
        }
        return refused;
    }
    if (first == second) {
        return impl->Refuse("IgnoreCollision: " + BodyName(a) + " cannot be paired with itself");
    }
    if (ignore) {
        first->ignored.insert(b);
        second->ignored.insert(a);
    } else {
        first->ignored.erase(b);
        second->ignored.erase(a);
    }
    return {};
}

bool PhysicsScene::IsCollisionIgnored(BodyId a, BodyId b) const {
    const Body* first = impl->Find(a);
    return first != nullptr && first->ignored.contains(b);
}

std::vector<BodyHit> PhysicsScene::RaycastAll(const math::Vector3& origin, const math::Vector3& direction,
                                              float maxDistance, std::uint32_t layerMask,
                                              const QueryOptions& options) const {
    return impl->Hits("RaycastAll", origin, direction, maxDistance, layerMask, options, nullptr);
}

std::vector<BodyHit> PhysicsScene::RaycastUntil(const math::Vector3& origin, const math::Vector3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                const std::function<bool(const BodyHit&)>& ends,
                                                const QueryOptions& options, float endsBy) const {
    if (std::isnan(endsBy)) endsBy = std::numeric_limits<float>::infinity();
    std::vector<BodyHit> hits =
        impl->Hits("RaycastUntil", origin, direction, maxDistance, layerMask, options, &ends, endsBy);
    // The first hit past `endsBy` goes with everything after it; the first that ends the walk stays.
    auto end = std::find_if(hits.begin(), hits.end(),
                            [&](const BodyHit& h) { return h.distance > endsBy || ends(h); });
    if (end != hits.end()) hits.erase(end->distance > endsBy ? end : end + 1, hits.end());
    return hits;
}

std::vector<BodyHit> PhysicsScene::SphereCastAll(const math::Vector3& origin, float radius,
                                                 const math::Vector3& direction, float maxDistance,
                                                 std::uint32_t layerMask, const QueryOptions& options) const {
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        impl->Report("SphereCastAll: radius must be finite and > 0");
        return {};
    }
    btVector3 unit;
    btScalar length;
    if (!impl->PrepareCast("SphereCastAll", origin, direction, maxDistance, unit, length)) return {};
    if (layerMask == 0) return {};
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin) + unit * length);
    SweepHitCollector collector(impl->Filter(layerMask, options), unit, length);
    impl->world.convexSweepTest(&sphere, from, to, collector);
    return collector.hits.TakeSorted();
}

std::optional<BodyHit> PhysicsScene::Raycast(const math::Vector3& origin, const math::Vector3& direction,
                                             float maxDistance, std::uint32_t layerMask,
                                             const QueryOptions& options) const {
    btVector3 unit;
    btScalar length;
    if (!impl->PrepareCast("Raycast", origin, direction, maxDistance, unit, length)) return std::nullopt;
    return impl->Nearest(origin, unit, length, layerMask, options);
}

std::optional<BodyHit> PhysicsScene::Linecast(const math::Vector3& from, const math::Vector3& to,
                                              std::uint32_t layerMask, const QueryOptions& options) const {
    if (!IsFinite(from) || !IsFinite(to)) {
        impl->Report("Linecast: both ends must be finite");
        return std::nullopt;
    }
    math::Vector3 segment = to - from;
    btVector3 unit;
    btScalar length;
    if (!impl->PrepareCast("Linecast", from, segment, glm::length(segment), unit, length))
        return std::nullopt;
    return impl->Nearest(from, unit, length, layerMask, options);
}

std::vector<BodyId> PhysicsScene::OverlapSphere(const math::Vector3& center, float radius,
                                                std::uint32_t layerMask, const QueryOptions& options) const {
    if (!IsFinite(center) || !(radius > 0.0f) || !std::isfinite(radius)) {
        impl->Report("OverlapSphere: center must be finite and radius finite and > 0");
        return {};
    }
    if (layerMask == 0) return {};
    btSphereShape sphere(radius);
    // The probe is never added to the world; contactTest only needs its shape and transform.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector collector(impl->Filter(layerMask, options), probe);
    impl->world.contactTest(&probe, collector);
    return collector.TakeSorted();
}

std::vector<BodyId> PhysicsScene::OverlapBody(BodyId id, std::uint32_t layerMask,
                                              const QueryOptions& options) const {
    Body* body = impl->Require(id, "OverlapBody");
    if (body == nullptr || !body->isInWorld || layerMask == 0) return {};
    // The library's contact test never pairs an object with itself, so the body needs no filter entry
    // of its own; its IgnoreCollision partners are skipped only when options name a body.
    OverlapCollector collector(impl->Filter(layerMask, options), body->Object());
    impl->world.contactTest(&body->Object(), collector);
    return collector.TakeSorted();
}

bool PhysicsScene::Touches(BodyId a, BodyId b) const {
    if (a == b) return false;
    Body* probe = impl->Find(a);
    Body* other = impl->Find(b);
    if (probe == nullptr || other == nullptr || !probe->isInWorld || !other->isInWorld) return false;
    // The bounds test the broadphase makes in OverlapBody: the probe's shape box against the box the
    // world keeps for the other body.
    btVector3 lo, hi;
    probe->Object().getCollisionShape()->getAabb(probe->Object().getWorldTransform(), lo, hi);
    const btBroadphaseProxy* proxy = other->Object().getBroadphaseHandle();
    if (proxy == nullptr || !TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return false;
    QueryFilter all;
    all.layerMask = ~0u;
    OverlapCollector collector(all, probe->Object());
    impl->world.contactPairTest(&probe->Object(), &other->Object(), collector);
    return !collector.TakeSorted().empty();
}

btCollisionWorld& PhysicsScene::CollisionWorld() const {
    return impl->world;
}

}  // namespace physics
