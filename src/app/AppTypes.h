#pragma once

namespace engine {
class World;
class TypeRegistry;
}

namespace app {

/// Registers every component and asset type the game uses, module by module. Called once per world
/// by the application and by the test fixture.
void RegisterAllTypes(engine::World& world);

}  // namespace app
