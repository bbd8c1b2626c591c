#pragma once
namespace engine {
class World;
}

namespace nav {

/// Registers the navigation module's scene-data types: the NavMeshAgent and NavMeshSettings
/// components. A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace nav
