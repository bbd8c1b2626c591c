#pragma once
#include "platform/engine/TypeRegistry.h"

namespace physics {

/// Registers the physics module's scene-data types: the CollisionMesh asset and the BoxCollider,
/// SphereCollider, CapsuleCollider and MeshCollider components. Called once per world by the
/// application and the test fixtures; a second call changes nothing.
void RegisterPhysicsTypes(engine::TypeRegistry& types);

}  // namespace physics
