#pragma once
#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {
class TypeRegistry;
}

namespace audio {

class AudioClip;

/// How a positional sound fades with the distance d to the listener, between `minDistance` and
/// `maxDistance`. Scene data writes it as "Logarithmic" or "Linear" (or 0, 1).
enum class RolloffMode : std::uint8_t {
    Logarithmic = 0,  // minDistance / d beyond minDistance, held at its maxDistance value further out
    Linear = 1,       // from 1 at minDistance down to 0 at maxDistance
};

/// A sound emitter on an object: one main clip (`clip`, through `Play`) and any number of one-shots
/// beside it. Every field may be set from scene data or code at any time; playing voices follow
/// volume, pitch, mute, loop, the spatial settings and the object's position at the end of each
/// frame. Values out of range are clamped where they are used (volume 0..1, pitch -3..3, spatial blend
/// 0..1), and a field that is not a number counts as its silent or neutral value. The clip of a
/// playing voice is fixed when it starts: assigning `clip` changes what the next `Play` plays.
///
/// Disabling the source, deactivating its object or destroying it ends all its voices. The voices,
/// their clocks and the listener volume live in the world's `AudioSystem` (see there).
class AudioSource : public engine::Component {
public:
    /// The main clip; owned by the resource loader. None plays nothing.
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    /// Playback rate: 1 is the recorded speed, 2 an octave up and twice as fast. At 0 the clip stands
    /// still and does not end.
    float pitch = 1.0f;
    /// Silences the source while its voices keep their clocks.
    bool mute = false;
    /// Makes the source deaf to the global listener volume (the music under the sound switch).
    bool ignoreListenerVolume = false;
    /// 0 plays flat (same loudness wherever the listener is), 1 fully positional.
    float spatialBlend = 0.0f;
    float dopplerLevel = 1.0f;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    /// Distances of the roll-off, in metres; a maxDistance below minDistance counts as minDistance.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    RolloffMode rolloffMode = RolloffMode::Logarithmic;
    /// Starts `clip` each time the source becomes enabled and active (scene load included).
    bool playOnAwake = true;
    /// The main clip starts over at its end. One-shots never loop.
    bool loop = false;

    /// Starts `clip` from its beginning, ending the main clip that played before.
    void Play();
    /// Plays `oneShot` once beside whatever plays, at the source's volume times `volumeScale` (0..1).
    void PlayOneShot(const AudioClip* oneShot);
    void PlayOneShot(const AudioClip* oneShot, float volumeScale);
    /// Ends the main clip and every one-shot.
    void Stop();
    /// True while the main clip or a one-shot plays.
    bool IsPlaying() const;
    /// Seconds into the main clip; 0 when it does not play.
    float PlaybackTime() const;

    /// Registers "AudioSource" with its fields and the bindable methods Play, Stop and PlayOneShot (a
    /// clip argument). Call after `AudioClip::Register`.
    static void Register(engine::TypeRegistry& types);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace audio
