#pragma once
// Internal to PhysicsScene: the contact-test callback behind OverlapSphere.
#include <btBulletCollisionCommon.h>

#include <vector>

#include "platform/physics/BodyDesc.h"
#include "platform/physics/QueryFilter.h"

namespace physics {

/// Receives the contact points of one contactTest between a probe object (not in the world) and the
/// world's bodies, and keeps the bodies that really touch it.
class OverlapCollector : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const QueryFilter& filter, const btCollisionObject& probe);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int partA, int indexA,
                             const btCollisionObjectWrapper* b, int partB, int indexB) override;

    /// Each touching body once, in ascending id order.
    std::vector<BodyId> TakeSorted();

private:
    QueryFilter filter;
    const btCollisionObject* probe;
    // One entry per contact point (a mesh gives one per triangle); deduplicated in TakeSorted.
    std::vector<BodyId> bodies;
};

}  // namespace physics
