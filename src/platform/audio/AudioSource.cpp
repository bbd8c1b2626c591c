/*
 * Exposes the component's settings and playback methods to scene data and forwards playback to the
 * world's `AudioSystem`. The component keeps no playback state of its own; the system finds its
 * voices by the source's identity. Starting a sound goes through `AudioSystem::Of`, which installs
 * a system when there is none, while queries and stops only look one up and take its absence to
 * mean that nothing plays.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Reflect.h"

namespace engine {

// Roll-off by name or by number; any other value is refused, so a typo cannot leave an enum value
// that no code handles.
template <>
struct FieldCodec<audio::RolloffMode> {
    // `out` is written only on success. Names are matched exactly, so "linear" is refused, and so
    // are 2 and 1.0, since the number must be a JSON integer.
    static bool Decode(const nlohmann::json& j, audio::RolloffMode& out, LoadContext& ctx) {
        if (j.is_string()) {
            const std::string name = j.get<std::string>();
            if (name == "Logarithmic")
                out = audio::RolloffMode::Logarithmic;
            else if (name == "Linear")
                out = audio::RolloffMode::Linear;
            else
                return ctx.Fail("unknown roll-off \"" + name + "\" (Logarithmic or Linear)");
            return true;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (v == 0 || v == 1) {
                out = audio::RolloffMode(v);
                return true;
            }
        }
        return ctx.Fail("expected \"Logarithmic\", \"Linear\", 0 or 1, got " + DescribeJson(j));
    }
};

}  // namespace engine

namespace audio {

void AudioSource::Register(engine::TypeRegistry& types) {
    // `PlayOneShot` is overloaded, so the cast below selects the form with a clip alone, the one
    // that scene data can bind.
    engine::RegisterComponent<AudioSource>(types, "AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("mute", &AudioSource::mute)
        .Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("dopplerLevel", &AudioSource::dopplerLevel)
        .Field("bypassEffects", &AudioSource::bypassEffects)
        .Field("bypassListenerEffects", &AudioSource::bypassListenerEffects)
        .Field("bypassReverbZones", &AudioSource::bypassReverbZones)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("loop", &AudioSource::loop)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("PlayOneShot",
                static_cast<void (AudioSource::*)(const AudioClip*)>(&AudioSource::PlayOneShot));
}

void AudioSource::Play() {
    AudioSystem::Of(world()).Play(*this);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot) {
    PlayOneShot(oneShot, 1.0f);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    AudioSystem::Of(world()).PlayOneShot(*this, oneShot, volumeScale);
}

// Stopping never installs a system: it may run while the world itself is being torn down.
void AudioSource::Stop() {
    if (auto* system = world().GetService<AudioSystem>()) system->Stop(*this);
}

bool AudioSource::IsPlaying() const {
    const auto* system = world().GetService<AudioSystem>();
    return system && system->IsPlaying(*this);
}

float AudioSource::PlaybackTime() const {
    const auto* system = world().GetService<AudioSystem>();
    return system ? system->PlaybackTime(*this) : 0.0f;
}

void AudioSource::OnEnable() {
    // Without a clip the call is skipped, so enabling an empty source does not install an audio
    // system.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    // When `OnDisable` has already ended the voices this finds none left and does nothing.
    Stop();
}

}  // namespace audio
