#pragma once
// Internal to PhysicsScene: one body and the collision-library objects it owns.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <unordered_set>

#include "platform/physics/BodyDesc.h"

namespace physics {

/// One body of a PhysicsScene. Owned by the scene through a unique_ptr; its address is registered with
/// the collision world (as the collision object's user pointer), so it never moves.
/// The scene validates every value before it reaches a Body.
class Body {
public:
    /// Builds the collision shape and object from a valid `desc`; the object is not in a world yet.
    Body(BodyId id, BodyDesc desc);
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    /// The body behind a collision object of the scene.
    static const Body& Of(const btCollisionObject& object) {
        return *static_cast<const Body*>(object.getUserPointer());
    }

    /// The layer as the broadphase group bit; layer 31 becomes the sign bit.
    int Group() const { return static_cast<int>(1u << desc.layer); }

    /// Copies desc.pose into the collision object.
    void ApplyPose();

    btCollisionObject& Object() { return object; }
    const btCollisionObject& Object() const { return object; }

    /// Replaces the shape. Only while the object is out of the world, because the broadphase keeps the
    /// shape's bounds.
    void ReplaceShape(Shape shape);

    BodyId id;
    BodyDesc desc;
    /// True while the object is in the collision world, which is exactly while desc.isEnabled.
    bool isInWorld = false;
    /// Bodies paired with this one by IgnoreCollision (kept on both sides).
    std::unordered_set<BodyId> ignored;

private:
    void BuildShape();

    // Declared in dependency order: the object uses the shape, the shape reads meshData, and meshData
    // points into desc.shape's vectors. They are destroyed in reverse.
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

}  // namespace physics
