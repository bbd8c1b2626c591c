#pragma once
// Internal to the physics module: the finiteness checks shared by the collider settings checks.
#include <cmath>

#include "platform/math/Math.h"

namespace physics::detail {

using math::IsFinite;

inline bool IsFinite(const math::Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace physics::detail
