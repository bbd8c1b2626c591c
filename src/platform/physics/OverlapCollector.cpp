#include "platform/physics/OverlapCollector.h"

#include <algorithm>
#include <utility>

#include "platform/physics/Body.h"

namespace physics {

OverlapCollector::OverlapCollector(const QueryFilter& filter, const btCollisionObject& probe)
    : filter(filter), probe(&probe) {}

bool OverlapCollector::needsCollision(btBroadphaseProxy* proxy) const {
    return filter.Accepts(proxy);
}

btScalar OverlapCollector::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                                           int, const btCollisionObjectWrapper* b, int, int) {
    // The library also reports near misses within its contact margin; only touching counts.
    if (point.getDistance() > 0) return 0;
    // Which side the probe is on depends on the collision algorithm, so take whichever is not it.
    const btCollisionObject* other =
        a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
    bodies.push_back(Body::Of(*other).id);
    return 0;
}

std::vector<BodyId> OverlapCollector::TakeSorted() {
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    return std::exchange(bodies, {});
}

}  // namespace physics
