/*
 * Enters the listener in the world's audio system when it is enabled and takes it out when
 * disabled, without creating a system just for the removal.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Reflect.h"

namespace audio {

void AudioListener::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<AudioListener>(types, "AudioListener");
}

void AudioListener::OnEnable() {
    AudioSystem::Of(world()).AddListener(*this);
}

void AudioListener::OnDisable() {
    if (auto* system = world().GetService<AudioSystem>()) system->RemoveListener(*this);
}

}  // namespace audio
