#pragma once

namespace engine {
class World;
}

namespace menus::overlay {

/// Registers the overlays (LoadingScreenManager, ReminderToast) after the game state and widgets. A
/// second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace menus::overlay
