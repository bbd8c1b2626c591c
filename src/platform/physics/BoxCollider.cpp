/*
 * Turns a box collider's centre and edge lengths into a scaled collision shape, and checks those
 * settings first. Problem must come back empty before ScaledShape is used, while FillShapeKey
 * records the same settings so that a change to them can be noticed.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"
#include "platform/physics/FieldText.h"

namespace physics {

engine::FieldProblem BoxCollider::Problem() const {
    if (!detail::IsFinite(center)) return {"center", "must be finite, got " + math::VectorText(center)};
    // NaN fails every comparison, so it is refused with zero and negatives.
    if (!(size.x > 0 && size.y > 0 && size.z > 0) || !detail::IsFinite(size)) {
        return {"size", "must be finite and > 0 on every axis, got " + math::VectorText(size)};
    }
    return {};
}

Shape BoxCollider::ScaledShape(const math::Vector3& scale) const {
    // Problem refuses a negative size, but a scale may mirror: size 2 at scale -3 gives |-6| * 0.5
    // = 3 as the half extent.
    return Shape::Box(glm::abs(size * scale) * 0.5f);
}

void BoxCollider::FillShapeKey(ShapeKey& key) const {
    key.values = {center.x, center.y, center.z, size.x, size.y, size.z};
}

void BoxCollider::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<BoxCollider>(types, "BoxCollider");
    if (info == nullptr) return;
    engine::AddCheckedField<BoxCollider>(*info, "center", &BoxCollider::center);
    engine::AddCheckedField<BoxCollider>(*info, "size", &BoxCollider::size);
    engine::AddCheckedField<BoxCollider>(*info, "isTrigger", &BoxCollider::isTrigger);
}

}  // namespace physics
