#pragma once
#include "platform/math/Math.h"
#include "platform/physics/BodyDesc.h"

namespace physics {

/// An axis-aligned box in world space, metres. The empty value (centre and extents zero) stands for
/// "nowhere": a collider that takes no part in queries has it.
struct Bounds {
    math::Vector3 center{0.0f, 0.0f, 0.0f};
    /// Half the size along each world axis, each >= 0.
    math::Vector3 extents{0.0f, 0.0f, 0.0f};

    /// The box between two corners; `min` must not exceed `max` on any axis.
    static Bounds FromMinMax(const math::Vector3& min, const math::Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    math::Vector3 Min() const { return center - extents; }
    math::Vector3 Max() const { return center + extents; }
    math::Vector3 Size() const { return extents * 2.0f; }
    /// True when `point` lies inside or on the surface.
    bool Contains(const math::Vector3& point) const;
    /// True when the two boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
};

/// The tight world box around a body as described by `desc` (its shape at its pose).
Bounds BoundsOf(const BodyDesc& desc);

}  // namespace physics
