#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/engine/Result.h"

struct Mix_Chunk;

namespace engine {
struct ObjectHandle;
}

namespace audio {

/// The desktop sound output: plays the audio system's voices on the mixer's channels through the
/// system's default audio device.
///
///     auto mixer = std::make_unique<audio::MixerBackend>();
///     if (mixer->Open()) audio::AudioSystem::Install(world, std::move(mixer));
///     else world.log.Error(mixer->Error());   // the game goes on over the silent back end
///
/// Clips. Each clip is converted once, on its first start, to the device's own format (rate, channel
/// count, sample type) and kept until the clip goes away or its samples change; a voice whose pitch
/// is not 1 gets its own resampled copy at its start (a negative pitch plays the clip backwards).
///
/// Parameters. The channel volume is `volume * distanceGain` on the mixer's 0..128 scale, the pan a
/// balance law that keeps the near side at full level, so a centred sound is as loud as a flat one.
/// Volume, distance gain and pan follow every update; pitch and loop take effect at the start only
/// (the mixer cannot change either while a channel plays): a voice started without a loop ends after
/// one pass even when its loop is switched on later, and one whose loop is switched off ends when the
/// audio system says its last pass is over. A voice started at pitch 0 stands silent at its first
/// sample, as the audio system's clock does, and starts when its pitch rises.
///
/// Channels. A voice takes a free channel; when there is none, a new voice takes the channel of the
/// quietest one-shot (the oldest among equals). Voices started by `Play` are only taken from by a
/// louder voice of the same kind. A voice left without a channel stays silent; a looping one gets the
/// next channel that comes free and starts from its beginning there. A one-shot that the audio system
/// reports finished plays out its last buffered moment instead of being cut.
///
/// Device. `Open` claims the process's one mixer device; at most one back end holds it at a time.
/// Without an open device every call is accepted and makes no sound. Failures of single voices (a clip
/// that cannot be converted) are kept in `Error` and passed to the error sink, never raised.
///
/// Main thread only, like every back end.
class MixerBackend : public AudioBackend {
public:
    struct Options {
        /// Requested output rate in Hz; the device may choose another one, which clips then follow.
        int frequency = 44100;
        /// Requested output channels (2 = stereo); the device may choose another count.
        int outputChannels = 2;
        /// Sample frames per mixing buffer: the output latency (1024 at 44.1 kHz is 23 ms). A power of
        /// two from 256 to 8192.
        int bufferFrames = 1024;
        /// Mixer channels, the most voices heard at once. 1..256.
        int channels = 32;
        /// Output device name; "" for the system's default.
        std::string device;
    };

    /// The output format the device was opened with.
    struct DeviceSpec {
        int frequency = 0;
        int channels = 0;
        std::uint16_t format = 0;  // an SDL audio format (AUDIO_S16SYS, ...)
        int bytesPerFrame = 0;
    };

    /// Most bytes one converted clip may take on the device: about 25 minutes of 44.1 kHz stereo.
    /// A voice whose clip (at its pitch) would be longer stays silent with an error.
    static constexpr std::size_t kMaxChunkBytes = std::size_t(256) << 20;
    /// Below this pitch size a voice stays silent: it would stand almost still, and its resampled copy
    /// would be a hundred times the clip.
    static constexpr float kMinPitch = 0.01f;

    MixerBackend();
    explicit MixerBackend(Options options);
    /// Closes the device.
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    /// Opens the audio device and allocates the channels. False, with the reason in `Error`, when the
    /// options are out of range, another back end holds the mixer, or no device can be opened (no
    /// sound hardware, no sound server; set SDL_AUDIODRIVER=dummy for a silent device). Opening an
    /// open back end does nothing and returns true. Looping voices that were live while the device
    /// was closed start again from their beginning.
    bool Open();
    /// Stops every channel, frees the converted clips and closes the device. Live voices stay known
    /// (silent) so that a later `Open` can bring the looping ones back. Closing a closed one is a no-op.
    void Close();
    bool IsOpen() const { return open; }
    /// The format the device plays; all zero while closed.
    const DeviceSpec& Spec() const { return spec; }

    /// Holds every channel where it is (the application went to the background) and carries on.
    void Pause();
    void Resume();
    void SetPaused(bool on) override { on ? Pause() : Resume(); }

    /// Why `Open` failed, or the latest voice that could not play; "" when nothing went wrong.
    const std::string& Error() const { return error; }
    /// Also passes every error line to `sink` (the world's log, say). Null to stop.
    void SetErrorSink(std::function<void(const std::string&)> sink) { errorSink = std::move(sink); }

    // ---- AudioBackend ----
    void StartVoice(const VoiceStart& start) override;
    void UpdateVoice(VoiceId id, const VoiceParams& params) override;
    void StopVoice(VoiceId id, StopReason reason) override;

    // ---- inspection, for diagnostics and tests ----

    /// True from the voice's start until its stop.
    bool IsLive(VoiceId id) const { return voices.count(id) != 0; }
    std::size_t LiveCount() const { return voices.size(); }
    /// The mixer channel the voice plays on; -1 while it is silent (no channel, device closed, not
    /// live, or its one pass already over).
    int ChannelOf(VoiceId id) const;
    /// The clip converted to the device format, converting it on the first call; nullptr while the
    /// device is closed or when the clip cannot be converted (the reason goes to `Error`).
    const Mix_Chunk* ChunkFor(const AudioClip& clip);
    /// Clips converted and kept.
    std::size_t CachedClips() const { return cache.size(); }

private:
    struct Converted;  // a chunk and the samples it plays

    struct CacheEntry {
        std::shared_ptr<engine::ObjectHandle> handle;  // empties when the clip is destroyed
        std::uint64_t instance = 0;
        const float* samples = nullptr;  // tells a clip whose sound was replaced
        std::size_t count = 0;
        int channels = 0;
        int rate = 0;
        std::unique_ptr<Converted> converted;  // null when the clip could not be converted
    };

    struct Voice {
        VoiceId id = 0;
        const AudioClip* clip = nullptr;
        std::string label;  // clip and source, for messages
        bool oneShot = false;
        VoiceParams params;
        int channel = -1;
        bool loopedChannel = false;  // its channel was started to loop forever
        bool waiting = false;        // a looping voice waiting for a free channel
        bool stalled = false;        // started below kMinPitch; starts once its pitch rises
    };

    struct Channel {
        VoiceId owner = 0;                   // 0 while free
        std::unique_ptr<Converted> own;      // a pitched copy played here, kept until the channel is reused
        const Converted* playing = nullptr;  // what was last started here
    };

    /// The clip resampled (and reversed, for a negative pitch) to the device's format as a chunk the
    /// mixer plays, or why it cannot be.
    static engine::Result<std::unique_ptr<Converted>> Convert(const AudioClip& clip, float pitch,
                                                              const DeviceSpec& spec);
    bool Fail(std::string message);
    void Report(std::string message);
    const Converted* Cached(const AudioClip& clip);
    void PruneCache();
    void Place(Voice& voice);
    int PickChannel(const Voice& voice);
    void FreeChannel(int channel);
    void ApplyParams(int channel, const VoiceParams& params);
    void PlaceWaiting();
    bool HasFreeChannel() const;
    void Retire(std::unique_ptr<Converted> converted);

    Options options;
    bool open = false;
    bool paused = false;
    bool sdlAudio = false;  // we hold a reference on the SDL audio subsystem
    DeviceSpec spec;
    std::string error;
    std::function<void(const std::string&)> errorSink;
    std::map<VoiceId, Voice> voices;  // in start order: ids only grow
    std::vector<Channel> channels;
    std::map<const AudioClip*, CacheEntry> cache;
    std::vector<std::unique_ptr<Converted>> retired;  // replaced clips still draining on a channel
};

}  // namespace audio
