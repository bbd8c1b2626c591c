#pragma once
// Internal to PhysicsScene: collects the hits of one query.
#include <vector>

#include "platform/physics/BodyHit.h"

namespace physics {

/// Hits gathered in the collision library's traversal order, which is arbitrary. Keeps one hit per
/// body, the nearest: a mesh reports one hit per triangle, and a ray through a shared edge meets two
/// triangles at the same distance.
class HitList {
public:
    /// Keeps `hit` unless the same body already has a hit at least as near.
    void Add(const BodyHit& hit);
    /// The hits, nearest first; equal distances in ascending body id so that results never depend on
    /// traversal order. Leaves the list empty.
    std::vector<BodyHit> TakeSorted();

private:
    // Queries meet a handful of bodies, so a linear search beats a map.
    std::vector<BodyHit> hits;
};

}  // namespace physics
