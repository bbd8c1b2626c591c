/*
 * Builds a capsule that lies along one of three local axes from a shape that always lies along Y.
 * ScaledShape sizes it with the scale taken per axis, and LocalTurn supplies the rotation that
 * lays it down, so both must read the direction the same way. Problem guards the settings, and
 * FillShapeKey records them for change detection.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"
#include "platform/physics/FieldText.h"

namespace physics {

engine::FieldProblem CapsuleCollider::Problem() const {
    if (!detail::IsFinite(center)) return {"center", "must be finite, got " + math::VectorText(center)};
    // Written as a negated comparison so that NaN is refused too; infinity needs the separate
    // test.
    if (!(radius > 0) || !std::isfinite(radius)) {
        return {"radius", "must be finite and > 0, got " + math::NumberText(radius)};
    }
    if (!(height >= 0) || !std::isfinite(height)) {
        return {"height", "must be finite and >= 0, got " + math::NumberText(height)};
    }
    if (direction < 0 || direction > 2) {
        return {"direction", "must be 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(direction)};
    }
    return {};
}

math::Quaternion CapsuleCollider::LocalTurn() const {
    // The shape lies along local Y; the capsule is symmetric, so either sense of the turn will do.
    if (direction == 0) return math::AngleAxis(90.0f, math::kForward);
    // A quarter turn about X carries local Y onto the Z axis.
    if (direction == 2) return math::AngleAxis(90.0f, math::kRight);
    return math::kIdentity;
}

Shape CapsuleCollider::ScaledShape(const math::Vector3& scale) const {
    const math::Vector3 s = glm::abs(scale);
    // The clamp keeps the subscripts of s within 0..2 whatever direction holds.
    const int a = std::clamp(direction, 0, 2);
    const float along = s[a];
    // The modulo picks the two other axes: direction 2 with scale (2, 3, 4) gives along 4 and
    // across 3, so radius 0.5 becomes 1.5 and height 2 becomes 8.
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    return Shape::Capsule(radius * across, height * along);
}

void CapsuleCollider::FillShapeKey(ShapeKey& key) const {
    key.values = {center.x, center.y, center.z, radius, height, static_cast<float>(direction)};
}

void CapsuleCollider::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<CapsuleCollider>(types, "CapsuleCollider");
    if (info == nullptr) return;
    engine::AddCheckedField<CapsuleCollider>(*info, "center", &CapsuleCollider::center);
    engine::AddCheckedField<CapsuleCollider>(*info, "radius", &CapsuleCollider::radius);
    engine::AddCheckedField<CapsuleCollider>(*info, "height", &CapsuleCollider::height);
    engine::AddCheckedField<CapsuleCollider>(*info, "direction", &CapsuleCollider::direction);
    engine::AddCheckedField<CapsuleCollider>(*info, "isTrigger", &CapsuleCollider::isTrigger);
}

}  // namespace physics
