#pragma once
// Internal to PhysicsScene: the sphere-cast callback.
#include <btBulletCollisionCommon.h>

#include "platform/physics/HitList.h"
#include "platform/physics/QueryFilter.h"

namespace physics {

/// Receives every hit of one convexSweepTest. The library reports a hit only when its fraction is below
/// m_closestHitFraction, so this keeps that at 1 and returns it unchanged: every body along the sweep
/// is reported, not only the nearest.
class SweepHitCollector : public btCollisionWorld::ConvexResultCallback {
public:
    /// `direction` is a unit vector and `length` > 0 metres.
    SweepHitCollector(const QueryFilter& filter, const btVector3& direction, btScalar length);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

    HitList hits;

private:
    QueryFilter filter;
    btVector3 direction;
    btScalar length;
};

}  // namespace physics
