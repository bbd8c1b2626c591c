#pragma once

namespace engine {
class World;
}

namespace app {

/// Registers every component and asset type the game uses: the top modules' `RegisterTypes` (each
/// registers what it needs from below), then the application's own components, and installs the
/// widget services. Called once per world by the application and by the test fixtures.
void RegisterAllTypes(engine::World& world);

}  // namespace app
