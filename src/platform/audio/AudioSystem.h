#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace audio {

class AudioClip;
class AudioListener;
class AudioSource;
class SilentBackend;

/// The world's sound: the global listener volume, every playing voice and its clock, and the back end
/// that makes the sound. Kept as a world service, so there is one per world and none is global:
///
///     audio::AudioSystem::Of(world()).SetListenerVolume(0.0f);   // the sound switch
///
/// `Of` installs a system over the silent back end the first time it is asked, so headless runs and
/// tests need no set-up; the desktop front end calls `Install` with its mixer back end before the first
/// scene loads (a later `Install` replaces the system and ends every voice of the old one).
///
/// Clocks. A voice's position advances once a frame, at the end of the frame, by the frame's real
/// (unscaled) seconds times the size of its source's pitch, starting with the frame after the one it
/// started in. Real time, not game time: a sound goes on while the game is paused at time scale 0, as
/// it does on a real mixer, and the headless clock is the fixed frame step, so runs stay repeatable.
/// Nothing advances while the application is in the background. A clip that does not loop ends when
/// its position reaches its length; a looping one starts over.
///
/// Main thread only; raises nothing. Sources reach the system through their own calls
/// (`AudioSource::Play`, ...); the methods that take a source are for them and for tests.
class AudioSystem : public engine::Service {
public:
    /// Voices that may play at once; a further start ends the oldest one-shot (or, when there is
    /// none, the oldest voice), so a script that fires sounds every frame cannot pile them up.
    static constexpr std::size_t kMaxVoices = 256;

    /// Builds the system over `backend` (the silent one when null). `world` outlives it, as it does
    /// every service it keeps.
    AudioSystem(engine::World& world, std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Installs a system over `backend` (silent when null) in `world`, replacing any earlier one.
    static AudioSystem& Install(engine::World& world, std::unique_ptr<AudioBackend> backend = nullptr);
    /// The world's system, installing a silent one when there is none yet.
    static AudioSystem& Of(engine::World& world);

    /// The global listener volume, 0..1, applied to every source that does not ignore it. Starts at 1.
    float ListenerVolume() const { return listenerVolume; }
    /// Sets it, clamped to 0..1; a value that is not a number is refused with an error line and the
    /// volume stays. Playing voices change at the end of the frame.
    void SetListenerVolume(float volume);

    AudioBackend& Backend() { return *backend; }
    /// The back end when it is the silent one (headless runs, tests), otherwise nullptr.
    SilentBackend* Silent();

    // ---- voices, for AudioSource and tests ----

    /// Starts `source.clip` from its beginning as the source's main voice, ending the one that played
    /// before (reason Restarted). Without a clip, or with an empty one, the old voice ends and nothing
    /// starts. A source that is not active and enabled plays nothing and logs one error line.
    void Play(AudioSource& source);
    /// Starts `clip` once on `source` beside whatever it plays; `volumeScale` (0..1) multiplies the
    /// source's volume. A missing or empty clip plays nothing; a source that is not active and enabled
    /// plays nothing and logs one error line.
    void PlayOneShot(AudioSource& source, const AudioClip* clip, float volumeScale);
    /// Ends every voice of `source`, one-shots included.
    void Stop(AudioSource& source, StopReason reason = StopReason::Stopped);
    /// True while any voice of `source` plays.
    bool IsPlaying(const AudioSource& source) const;
    /// Seconds into the source's main clip; 0 when no main voice plays.
    float PlaybackTime(const AudioSource& source) const;
    /// The id of the source's main voice, 0 when none plays.
    VoiceId MainVoice(const AudioSource& source) const;
    /// Ids of every voice of `source`, in the order they started.
    std::vector<VoiceId> VoicesOf(const AudioSource& source) const;
    /// Voices playing in the whole world.
    std::size_t VoiceCount() const { return voices.size(); }

    /// The parameters a voice of `source` gets now (see VoiceParams): volume, pitch and the rest
    /// clamped, the listener volume applied unless ignored, 0 when muted, distance roll-off and pan
    /// from the active listener.
    VoiceParams ParamsFor(const AudioSource& source, float volumeScale = 1.0f, bool oneShot = false) const;

    // ---- listeners ----

    /// Called by AudioListener when it becomes enabled and active, and when it stops being so.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    /// The listener whose position positional sounds are heard from: the earliest enabled one still
    /// live; nullptr when the scene has none (sounds are then heard flat, at full distance gain).
    AudioListener* ActiveListener() const;

private:
    bool backendPaused = false;  // last state told to the back end
    struct Voice {
        VoiceId id = 0;
        engine::Ref<AudioSource> source;
        const AudioClip* clip = nullptr;
        float volumeScale = 1.0f;
        bool oneShot = false;
        double position = 0.0;  // seconds into the clip
        std::int64_t startFrame = 0;
        VoiceParams sent;
    };

    bool CanPlay(const AudioSource& source, const char* what);
    void StartVoice(AudioSource& source, const AudioClip* clip, float volumeScale, bool oneShot);
    void EndVoiceAt(std::size_t index, StopReason reason);
    void Frame();

    engine::World& world;
    std::unique_ptr<AudioBackend> backend;
    int hook = 0;
    float listenerVolume = 1.0f;
    VoiceId nextId = 1;
    std::vector<Voice> voices;  // in start order
    std::vector<engine::Ref<AudioListener>> listeners;
};

}  // namespace audio
