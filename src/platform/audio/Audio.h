#pragma once
// Everything a component needs for sound, and the module's one registration call.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace engine {
class World;
}

namespace audio {

/// Registers the audio types with the world: the asset type "AudioClip" (JSON tone assets), the
/// ".wav" loader, and the components "AudioSource" and "AudioListener". Called once per world by the
/// application and the test fixtures, before scene data that names them is loaded (a second call adds
/// nothing). Installs no back end: the first sound installs the silent one unless
/// `AudioSystem::Install` came first.
void RegisterTypes(engine::World& world);

}  // namespace audio
