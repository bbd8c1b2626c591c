#pragma once
#include "platform/engine/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace physics {

/// A capsule collider: a cylinder with half-sphere caps. Scene data: "center" (local point, metres),
/// "radius" (metres, > 0), "height" (total height including both caps, metres, >= 0; below twice
/// the radius the capsule is a sphere), "direction" (the local axis it lies along: 0 X, 1 Y, 2 Z),
/// "isTrigger", "enabled". The height is scaled by the lossy scale along its axis, the radius by the
/// larger of the other two axes.
class CapsuleCollider : public Collider {
public:
    math::Vector3 center{0.0f, 0.0f, 0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    /// 0 = X, 1 = Y, 2 = Z.
    int direction = 1;

    ShapeKind Kind() const override { return ShapeKind::Capsule; }
    engine::FieldProblem Problem() const override;

    /// Registers "CapsuleCollider" and its scene-data fields.
    static void Register(engine::TypeRegistry& types);

protected:
    math::Vector3 LocalCenter() const override { return center; }
    math::Quaternion LocalTurn() const override;
    Shape ScaledShape(const math::Vector3& scale) const override;
    void FillShapeKey(ShapeKey& key) const override;
};

}  // namespace physics
