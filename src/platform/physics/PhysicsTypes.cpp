/*
 * Adds the collision mesh asset and the four collider components to the type registry of a world,
 * behind a guard that makes a repeated call for the same world return before it touches the
 * registry.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CollisionMesh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace physics {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "platform/physics")) return;
    engine::TypeRegistry& types = world.types;
    // The asset before the component whose field refers to it.
    CollisionMesh::Register(types);
    BoxCollider::Register(types);
    SphereCollider::Register(types);
    CapsuleCollider::Register(types);
    MeshCollider::Register(types);
}

}  // namespace physics
