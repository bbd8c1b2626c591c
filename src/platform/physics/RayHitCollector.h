#pragma once
// Internal to PhysicsScene: the ray-cast callback.
#include <btBulletCollisionCommon.h>

#include <functional>
#include <limits>

#include "platform/physics/HitList.h"
#include "platform/physics/QueryFilter.h"

namespace physics {

/// Whether a hit ends the caller's walk along the ray (PhysicsScene::RaycastUntil).
using HitEnds = std::function<bool(const BodyHit&)>;

/// Receives the ray hits of one rayTest. In all-hits mode it hands the library its starting fraction
/// back unchanged, so no later hit is clipped; in nearest mode it shrinks the fraction with each hit
/// so that farther shapes and triangles are not reported at all. With `ends`, the hits it accepts
/// bound the walk the same way without clipping anything in front of them.
///
/// In nearest mode and with `ends`, a body whose bounds the ray enters only beyond the bound found so
/// far is not handed to the shape test at all: every hit on it would lie beyond the bound too, so the
/// answer is the same and the costly convex tests are spent on what is in front.
class RayHitCollector : public btCollisionWorld::RayResultCallback {
public:
    /// `direction` is a unit vector and `length` > 0 metres: the ray runs from origin to
    /// origin + direction * length. `ends`, when given, outlives the collector; bodies that begin
    /// beyond `endsBy` metres are skipped from the start.
    RayHitCollector(const QueryFilter& filter, const btVector3& origin, const btVector3& direction,
                    btScalar length, bool nearestOnly, const HitEnds* ends = nullptr,
                    btScalar endsBy = std::numeric_limits<btScalar>::infinity());

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    HitList hits;

private:
    /// Metres along the ray at which it enters the box `lo`..`hi` (0 when it starts inside).
    btScalar EntryDistance(const btVector3& lo, const btVector3& hi) const;

    QueryFilter filter;
    btVector3 origin;
    btVector3 direction;
    btScalar length;
    bool nearestOnly;
    const HitEnds* ends;
    /// The nearest hit `ends` accepted so far (or `endsBy`), metres.
    btScalar endDistance;
};

}  // namespace physics
