#pragma once
// Internal to PhysicsScene: the ray-cast callback.
#include <btBulletCollisionCommon.h>

#include "platform/physics/HitList.h"
#include "platform/physics/QueryFilter.h"

namespace physics {

/// Receives the ray hits of one rayTest. In all-hits mode it hands the library its starting fraction
/// back unchanged, so no later hit is clipped; in nearest mode it shrinks the fraction with each hit
/// so that farther shapes and triangles are not reported at all.
class RayHitCollector : public btCollisionWorld::RayResultCallback {
public:
    /// `direction` is a unit vector and `length` > 0 metres: the ray runs from origin to
    /// origin + direction * length.
    RayHitCollector(const QueryFilter& filter, const btVector3& origin, const btVector3& direction,
                    btScalar length, bool nearestOnly);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    HitList hits;

private:
    QueryFilter filter;
    btVector3 origin;
    btVector3 direction;
    btScalar length;
    bool nearestOnly;
};

}  // namespace physics
