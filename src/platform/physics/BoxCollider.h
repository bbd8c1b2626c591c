#pragma once
#include "platform/engine/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace physics {

/// A box collider. Scene data: "center" (local point, metres), "size" (local edge lengths, metres,
/// each > 0), "isTrigger", "enabled". The box is scaled by the object's lossy scale on each axis.
class BoxCollider : public Collider {
public:
    math::Vector3 center{0.0f, 0.0f, 0.0f};
    math::Vector3 size{1.0f, 1.0f, 1.0f};

    ShapeKind Kind() const override { return ShapeKind::Box; }
    engine::FieldProblem Problem() const override;

    /// Registers "BoxCollider" and its scene-data fields.
    static void Register(engine::TypeRegistry& types);

protected:
    math::Vector3 LocalCenter() const override { return center; }
    Shape ScaledShape(const math::Vector3& scale) const override;
    void FillShapeKey(ShapeKey& key) const override;
};

}  // namespace physics
