#pragma once

namespace physics {

class Collider;

/// Optional settings of the collider queries of Physics. The defaults find triggers and skip nothing.
struct QuerySettings {
    /// Trigger colliders are found like any other unless this is false.
    bool includeTriggers = true;
    /// The collider the query is made from (an eye, a gun muzzle inside a body), or null. It is
    /// skipped, and so is every collider paired with it by Physics::IgnoreCollision.
    const Collider* from = nullptr;
};

}  // namespace physics
