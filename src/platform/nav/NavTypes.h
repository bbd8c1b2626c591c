#pragma once
#include "platform/engine/TypeRegistry.h"

namespace nav {

/// Registers the navigation module's scene-data types: the NavMeshAgent and NavMeshSettings
/// components. Called once per world by the application and the test fixtures; a second call changes
/// nothing.
void RegisterNavTypes(engine::TypeRegistry& types);

}  // namespace nav
