/*
 * Checks a sphere collider's fields, turns them into a collision shape and registers them as scene
 * data. Problem() names the first bad field.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"
#include "platform/physics/FieldText.h"

namespace physics {

engine::FieldProblem SphereCollider::Problem() const {
    if (!detail::IsFinite(center)) return {"center", "must be finite, got " + math::VectorText(center)};
    if (!(radius > 0) || !std::isfinite(radius)) {
        return {"radius", "must be finite and > 0, got " + math::NumberText(radius)};
    }
    return {};
}

Shape SphereCollider::ScaledShape(const math::Vector3& scale) const {
    // A mirrored axis has a negative scale, so sizes are compared without sign: radius 0.5 under
    // scale (1, -3, 2) becomes 1.5.
    const math::Vector3 s = glm::abs(scale);
    return Shape::Sphere(radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::FillShapeKey(ShapeKey& key) const {
    // The spare slots are written as zero, so spheres with equal centre and radius fill in equal
    // values.
    key.values = {center.x, center.y, center.z, radius, 0.0f, 0.0f};
}

void SphereCollider::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<SphereCollider>(types, "SphereCollider");
    if (info == nullptr) return;
    engine::AddCheckedField<SphereCollider>(*info, "center", &SphereCollider::center);
    engine::AddCheckedField<SphereCollider>(*info, "radius", &SphereCollider::radius);
    engine::AddCheckedField<SphereCollider>(*info, "isTrigger", &SphereCollider::isTrigger);
}

}  // namespace physics
