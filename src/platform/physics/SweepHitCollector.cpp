#include "platform/physics/SweepHitCollector.h"

#include "platform/physics/Body.h"
#include "platform/physics/BulletConvert.h"

namespace physics {

SweepHitCollector::SweepHitCollector(const QueryFilter& filter, const btVector3& direction, btScalar length)
    : filter(filter), direction(direction), length(length) {}

bool SweepHitCollector::needsCollision(btBroadphaseProxy* proxy) const {
    return filter.Accepts(proxy);
}

btScalar SweepHitCollector::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                            bool normalInWorldSpace) {
    const btCollisionObject* object = result.m_hitCollisionObject;
    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                          : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // A sweep that starts in contact can come back without a usable normal.
    if (normal.fuzzyZero()) {
        normal = -direction;
    } else {
        normal.normalize();
    }
    BodyHit hit;
    hit.body = Body::Of(*object).id;
    hit.distance = result.m_hitFraction * length;
    // Despite its name the library fills this with the world-space contact point.
    hit.point = FromBt(result.m_hitPointLocal);
    hit.normal = FromBt(normal);
    hits.Add(hit);
    return m_closestHitFraction;
}

}  // namespace physics
