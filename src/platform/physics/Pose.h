#pragma once
#include "platform/math/Math.h"

namespace physics {

/// Where a body sits in its scene: a position in metres and a rotation. The rotation need not be
/// normalised (the scene normalises it); a zero or non-finite quaternion is rejected.
struct Pose {
    math::Vector3 position{0.0f, 0.0f, 0.0f};
    math::Quaternion rotation = math::kIdentity;
};

}  // namespace physics
