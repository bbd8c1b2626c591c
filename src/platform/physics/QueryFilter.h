#pragma once
// Internal to PhysicsScene: the candidate test shared by every query's callback.
#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace physics {

class Body;

/// Decides whether a body in the collision world takes part in one query. Disabled bodies are never
/// asked: they are out of the world.
struct QueryFilter {
    std::uint32_t layerMask = 0;
    bool includeTriggers = true;
    bool includeMeshes = true;
    /// The body the query is made from, or null. It and its IgnoreCollision partners are skipped.
    const Body* from = nullptr;

    /// Called by the collision library for each broadphase candidate, before any narrow-phase work.
    /// The library's own pair-ignore list is read only by contact generation, never by queries, which
    /// is why ignored pairs are tested here.
    bool Accepts(const btBroadphaseProxy* proxy) const;
};

}  // namespace physics
