#pragma once
#include "platform/engine/Component.h"

namespace engine {
class TypeRegistry;
}

namespace audio {

/// The ears of the scene, usually on the main camera: positional sources are heard from its position,
/// with its right-hand side as the right channel. When several are enabled the earliest enabled one is
/// used; with none, every sound is heard flat. The listener volume is the world's, on `AudioSystem`.
class AudioListener : public engine::Component {
public:
    /// Registers "AudioListener" (no fields).
    static void Register(engine::TypeRegistry& types);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace audio
