#pragma once

namespace engine {
class World;
}

namespace menus {

/// Registers the menu screens for scene data (MainMenu, Settings, LevelSelection, WeaponSelection,
/// WeaponPresenter) after the widget, state, shared-screen and service types. A second call adds
/// nothing.
void RegisterTypes(engine::World& world);

}  // namespace menus
