#pragma once

namespace engine {
class World;
}

namespace mission {

/// Registers the mission types for scene data (Controls, GameUI, LevelManager, PauseScreen,
/// LevelClearScreen, LevelFailScreen) after those of the modules below it. A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace mission
