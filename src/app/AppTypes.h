#pragma once

namespace engine {
class TypeRegistry;
}

namespace app {

/// Registers every component and asset type the game uses, module by module. Called once per world
/// by the application and by the test fixture.
void RegisterAllTypes(engine::TypeRegistry& types);

}  // namespace app
