#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/math/NumberText.h"
#include "platform/physics/FieldText.h"
#include "platform/physics/TypeRegistration.h"

namespace physics {

FieldProblem SphereCollider::Problem() const {
    if (!detail::IsFinite(center)) return {"center", "must be finite, got " + math::VectorText(center)};
    if (!(radius > 0) || !std::isfinite(radius)) {
        return {"radius", "must be finite and > 0, got " + math::NumberText(radius)};
    }
    return {};
}

Shape SphereCollider::ScaledShape(const math::Vector3& scale) const {
    const math::Vector3 s = glm::abs(scale);
    return Shape::Sphere(radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::FillShapeKey(ShapeKey& key) const {
    key.values = {center.x, center.y, center.z, radius, 0.0f, 0.0f};
}

void SphereCollider::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = detail::NewComponentType<SphereCollider>(types, "SphereCollider");
    if (info == nullptr) return;
    detail::AddCheckedField<SphereCollider>(*info, "center", &SphereCollider::center);
    detail::AddCheckedField<SphereCollider>(*info, "radius", &SphereCollider::radius);
    detail::AddCheckedField<SphereCollider>(*info, "isTrigger", &SphereCollider::isTrigger);
}

}  // namespace physics
