#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace player {

/// A development aid: while a number key of the main row is held, loads one of the first ten scenes
/// of the build list, key 1 scene 0 up to key 9 scene 8, and key 0 scene 9. Nothing calls it; it
/// acts while an active object carries it. Off in the shipped scenes.
///
/// Every frame each key is tested on its own, in that order (1 to 9, then 0), and a held key asks
/// again in every frame. The world carries out the last request of a frame, so of two keys held
/// together the later in that order wins. A scene number beyond the build list is refused by the
/// world with an error line, and the running scene stays.
class ChangeScene : public engine::Component {
public:
    /// Registers "ChangeScene" (no fields).
    static void Register(engine::TypeRegistry& types);

protected:
    void Update() override;
};

}  // namespace player
