#pragma once
namespace engine {
class World;
}

namespace physics {

/// Registers the physics module's scene-data types: the CollisionMesh asset and the BoxCollider,
/// SphereCollider, CapsuleCollider and MeshCollider components. A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace physics
