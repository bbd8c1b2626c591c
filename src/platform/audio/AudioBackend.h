#pragma once
#include <cstdint>
#include <string>

namespace audio {

class AudioClip;

/// Names one playing sound from its start to its stop; never reused within a world.
using VoiceId = std::uint64_t;

/// How a voice should sound right now, worked out by the audio system from its source, the listener
/// volume and the listener's position. Everything is already clamped to its range.
struct VoiceParams {
    /// Source volume (times the one-shot's volume scale), times the listener volume unless the source
    /// ignores it; 0 while muted. 0..1.
    float volume = 1.0f;
    /// Playback rate; 1 is the recorded speed. -3..3; the sign is kept for a back end that can play
    /// backwards, the audio system's own clock runs at its size.
    float pitch = 1.0f;
    /// Whether the clip starts again at its end (one-shots never loop).
    bool loop = false;
    /// 0 plays the sound flat, 1 fully positional.
    float spatialBlend = 0.0f;
    /// Loudness from the distance to the listener after roll-off, already blended by `spatialBlend`:
    /// 1 for a flat sound or when the scene has no listener. What comes out of the speakers is
    /// `volume * distanceGain`. 0..1.
    float distanceGain = 1.0f;
    /// Left (-1) to right (1) as the listener hears it, blended by `spatialBlend`.
    float pan = 0.0f;
    /// Passed through for a mixer that models them; the silent back end only records them.
    float dopplerLevel = 1.0f;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;

    bool operator==(const VoiceParams&) const = default;
};

/// Everything a back end needs to start a voice.
struct VoiceStart {
    VoiceId id = 0;
    /// Never null and never empty; owned by the resource loader (or the code that made it) and not
    /// changed while it plays.
    const AudioClip* clip = nullptr;
    /// Started by `PlayOneShot` (true) or `Play` (false).
    bool oneShot = false;
    /// Path of the source's object ("/Managers/Music"), for records and diagnostics.
    std::string source;
    /// The world's frame in which it started.
    std::int64_t frame = 0;
    VoiceParams params;
};

/// Why a voice ended.
enum class StopReason : std::uint8_t {
    Stopped,    // the source's Stop, or the source was disabled or destroyed
    Finished,   // a clip that does not loop reached its end
    Restarted,  // Play on the same source began the clip again
    Shutdown,   // the audio system itself went away
};

/// What the audio system asks of the sound output. The system keeps every voice's clock, so a back
/// end never decides when a sound ends: it starts, changes and stops voices when told. All calls come
/// from the main thread, at most once per voice and frame for `UpdateVoice`; a back end reports its
/// own failures (a device that cannot open, a voice that finds no free channel) by staying silent for
/// that voice and keeps them to itself.
///
/// The silent back end (headless runs and tests) only records; a desktop mixer back end plugs in here
/// through `AudioSystem::Install`.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// A new voice, from the clip's first sample.
    virtual void StartVoice(const VoiceStart& start) = 0;
    /// The voice's parameters changed since the start or the last update.
    virtual void UpdateVoice(VoiceId id, const VoiceParams& params) = 0;
    /// The voice ended; its id is not used again.
    virtual void StopVoice(VoiceId id, StopReason reason) = 0;
    /// Every voice stops sounding where it is (true) or goes on from there (false): the application is
    /// in the background or a full-screen advert is up. Called only when the state changes.
    virtual void SetPaused(bool paused) {}
};

}  // namespace audio
