#pragma once
// Conversions between the math module's glm types and the collision library's types. Internal to the
// physics module: nothing outside src/platform/physics includes collision-library headers.
#include <btBulletCollisionCommon.h>

#include "platform/math/Math.h"
#include "platform/physics/Pose.h"

namespace physics {

inline btVector3 ToBt(const math::Vector3& v) {
    return {v.x, v.y, v.z};
}

inline math::Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

/// `pose.rotation` must be finite and non-zero; it is normalised here.
inline btTransform ToBt(const Pose& pose) {
    math::Quaternion q = glm::normalize(pose.rotation);
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(pose.position));
}

}  // namespace physics
