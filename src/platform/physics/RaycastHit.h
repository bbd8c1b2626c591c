#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace physics {

class Collider;

/// One collider met by a query of Physics. Safe to keep: both references read empty once their
/// target is destroyed.
struct RaycastHit {
    engine::Ref<Collider> collider;
    /// The collider's object.
    engine::Ref<engine::GameObject> gameObject;
    /// World point on the collider's surface, metres.
    math::Vector3 point{0.0f, 0.0f, 0.0f};
    /// Unit surface normal at `point`, facing the side the query came from.
    math::Vector3 normal{0.0f, 0.0f, 0.0f};
    /// Metres from the query's origin to the hit: along the ray, or travelled by the sphere's centre.
    float distance = 0.0f;

    /// The hit object's transform, or null once the object is gone.
    engine::Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

}  // namespace physics
