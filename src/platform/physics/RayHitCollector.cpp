#include "platform/physics/RayHitCollector.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/Body.h"
#include "platform/physics/BulletConvert.h"

namespace physics {

RayHitCollector::RayHitCollector(const QueryFilter& filter, const btVector3& origin,
                                 const btVector3& direction, btScalar length, bool nearestOnly)
    : filter(filter), origin(origin), direction(direction), length(length), nearestOnly(nearestOnly) {
    // The default ray test against convex shapes is an approximation whose normals are off by several
    // degrees on spheres and capsules; the exact variant costs little at our body counts.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

bool RayHitCollector::needsCollision(btBroadphaseProxy* proxy) const {
    return filter.Accepts(proxy);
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
    return m_closestHitFraction;
}

}  // namespace physics
