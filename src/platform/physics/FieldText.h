#pragma once
// Internal to the physics module: checks and number formatting shared by the collider settings checks.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/math/Math.h"

namespace physics::detail {

using math::IsFinite;

inline bool IsFinite(const math::Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

/// A number as scene data would write it: "0.5", "-1", "nan".
inline std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

inline std::string Vector(const math::Vector3& v) {
    return "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + "]";
}

}  // namespace physics::detail
