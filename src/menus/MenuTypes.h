#pragma once

namespace engine {
class TypeRegistry;
}

namespace menus {

/// Registers the menu screens for scene data: MainMenu, Settings, LevelSelection, WeaponSelection and
/// WeaponPresenter. The popup, audio and loading-overlay types register with their own modules. A
/// second call adds nothing.
void RegisterMenus(engine::TypeRegistry& types);

}  // namespace menus
