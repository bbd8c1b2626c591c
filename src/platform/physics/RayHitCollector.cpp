#include "platform/physics/RayHitCollector.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Body.h"
#include "platform/physics/BulletConvert.h"

namespace physics {

namespace {

// How far past the bound a body's bounds must begin before its shape test is skipped, metres: far
// more than the rounding of a hit distance or the shape tests' tolerance, so nothing that could be
// hit at or before the bound is ever skipped.
constexpr btScalar kSkipSlack = 0.05f;

}  // namespace

RayHitCollector::RayHitCollector(const QueryFilter& filter, const btVector3& origin,
                                 const btVector3& direction, btScalar length, bool nearestOnly,
                                 const HitEnds* ends, btScalar endsBy)
    : filter(filter),
      origin(origin),
      direction(direction),
      length(length),
      nearestOnly(nearestOnly),
      ends(ends),
      endDistance(endsBy) {
    // The default ray test against convex shapes is an approximation whose normals are off by several
    // degrees on spheres and capsules; the exact variant costs little at our body counts.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

bool RayHitCollector::needsCollision(btBroadphaseProxy* proxy) const {
    if (!filter.Accepts(proxy)) return false;
    const btScalar bound = std::min(nearestOnly ? m_closestHitFraction * length : length, endDistance);
    if (bound >= length) return true;
    return EntryDistance(proxy->m_aabbMin, proxy->m_aabbMax) <= bound + kSkipSlack;
}

btScalar RayHitCollector::EntryDistance(const btVector3& lo, const btVector3& hi) const {
    btScalar enter = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar d = direction[axis];
        // Along an axis the ray barely moves on, the slab says nothing useful: keep the bound open.
        if (std::abs(d) < 1e-6f) continue;
        const btScalar a = (lo[axis] - origin[axis]) / d;
        const btScalar b = (hi[axis] - origin[axis]) / d;
        enter = std::max(enter, std::min(a, b));
    }
    return enter;
}

btScalar RayHitCollector::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    const btCollisionObject* object = result.m_collisionObject;
    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                          : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.fuzzyZero()) {
        normal = -direction;
    } else {
        normal.normalize();
    }
    BodyHit hit;
    hit.body = Body::Of(*object).id;
    hit.distance = result.m_hitFraction * length;
    hit.point = FromBt(origin + direction * hit.distance);
    hit.normal = FromBt(normal);
    hits.Add(hit);
    if (nearestOnly) m_closestHitFraction = result.m_hitFraction;
    if (ends != nullptr && hit.distance < endDistance && (*ends)(hit)) endDistance = hit.distance;
    return m_closestHitFraction;
}

}  // namespace physics
