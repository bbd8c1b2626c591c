#pragma once
#include "platform/engine/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace physics {

/// A sphere collider. Scene data: "center" (local point, metres), "radius" (metres, > 0), "isTrigger",
/// "enabled". The radius is scaled by the largest axis of the object's lossy scale, so it stays a
/// sphere.
class SphereCollider : public Collider {
public:
    math::Vector3 center{0.0f, 0.0f, 0.0f};
    float radius = 0.5f;

    ShapeKind Kind() const override { return ShapeKind::Sphere; }
    engine::FieldProblem Problem() const override;

    /// Registers "SphereCollider" and its scene-data fields.
    static void Register(engine::TypeRegistry& types);

protected:
    math::Vector3 LocalCenter() const override { return center; }
    Shape ScaledShape(const math::Vector3& scale) const override;
    void FillShapeKey(ShapeKey& key) const override;
};

}  // namespace physics
