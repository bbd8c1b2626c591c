#pragma once

namespace engine {
class World;
}

namespace state {

/// Registers the game state for scene data: the Weapon and Level records, the LevelsInfo and
/// WeaponsInfo catalogues (records before the catalogues that list them), Prefs and LevelLoader, after
/// the widget types the records name. A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace state
