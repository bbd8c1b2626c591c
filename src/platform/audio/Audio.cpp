#include "platform/audio/Audio.h"

#include "platform/engine/Registration.h"
#include "platform/engine/World.h"

namespace audio {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "platform/audio")) return;
    AudioClip::Register(world.types);  // before the component whose fields name clips
    AudioClip::RegisterLoaders(world.resources);
    AudioSource::Register(world.types);
    AudioListener::Register(world.types);
}

}  // namespace audio
