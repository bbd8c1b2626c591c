#pragma once

namespace engine {
class World;
}

namespace menus::common {

/// Registers the screens' shared parts (PopupHandler, AudioManager) after the audio, widget and
/// state types. A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace menus::common
