#include "platform/audio/MixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Object.h"

namespace audio {

// A clip in the device format. The mixer reads `bytes` from its own thread while a channel plays the
// chunk, so the bytes live exactly as long as the chunk, and Mix_FreeChunk halts any channel still
// playing it before the memory goes.
struct MixerBackend::Converted {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;

    Converted() = default;
    Converted(const Converted&) = delete;
    Converted& operator=(const Converted&) = delete;
    ~Converted() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

// The mixer is one device per process; this is the back end that holds it.
const MixerBackend* mixerOwner = nullptr;

// How long a finished one-shot may go on sounding: the buffered tail after the audio system's clock
// reached the clip's end. A sound whose pitch the mixer did not follow is cut here.
constexpr int kDrainMs = 250;

// Frames fed to the converter at a time, so a long clip does not need a second full copy.
constexpr std::size_t kConvertBlockFrames = 16384;

float Unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// What reaches the speakers, 0..1.
float Gain(const VoiceParams& p) {
    return Unit(p.volume) * Unit(p.distanceGain);
}

bool IsPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? std::string(e) : std::string("no reason given");
}

}  // namespace

MixerBackend::MixerBackend() : MixerBackend(Options{}) {}

MixerBackend::MixerBackend(Options o) : options(std::move(o)) {}

MixerBackend::~MixerBackend() {
    Close();
}

// ---------------------------------------------------------------- errors

void MixerBackend::Report(std::string message) {
    error = std::move(message);
    if (errorSink) errorSink(error);
}

bool MixerBackend::Fail(std::string message) {
    Report(std::move(message));
    return false;
}

// ---------------------------------------------------------------- device

bool MixerBackend::Open() {
    if (open) return true;
    const Options& o = options;
    if (o.frequency < 8000 || o.frequency > 192000)
        return Fail("audio output: rate " + std::to_string(o.frequency) + " Hz is outside 8000..192000");
    if (o.outputChannels < 1 || o.outputChannels > 8)
        return Fail("audio output: " + std::to_string(o.outputChannels) +
                    " output channels, 1 to 8 supported");
    if (!IsPowerOfTwo(o.bufferFrames) || o.bufferFrames < 256 || o.bufferFrames > 8192)
        return Fail("audio output: buffer of " + std::to_string(o.bufferFrames) +
                    " frames, expected a power of two from 256 to 8192");
    if (o.channels < 1 || o.channels > 256)
        return Fail("audio output: " + std::to_string(o.channels) + " mixer channels, 1 to 256 supported");
    if (mixerOwner)
        return Fail("audio output: another mixer back end holds the audio device; close it first");

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return Fail("audio output: no audio driver could start (" + SdlError() +
                    "); the game runs without sound (SDL_AUDIODRIVER=dummy gives a silent device)");
    sdlAudio = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string driverName = driver ? driver : "none";
    if (Mix_OpenAudioDevice(o.frequency, AUDIO_S16SYS, o.outputChannels, o.bufferFrames,
                            o.device.empty() ? nullptr : o.device.c_str(),
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) < 0) {
        const std::string why = SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio = false;
        return Fail("audio output: cannot open " +
                    (o.device.empty() ? std::string("the default audio device")
                                      : "audio device \"" + o.device + "\"") +
                    " with the " + driverName + " driver (" + why +
                    "); the game runs without sound (SDL_AUDIODRIVER=dummy gives a silent device)");
    }
    int frequency = 0, count = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &count);
    const int allocated = Mix_AllocateChannels(o.channels);
    if (frequency <= 0 || count <= 0 || allocated != o.channels) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio = false;
        return Fail("audio output: the " + driverName + " device opened at " + std::to_string(frequency) +
                    " Hz, " + std::to_string(count) + " channels, with " + std::to_string(allocated) +
                    " of " + std::to_string(o.channels) + " mixer channels; closed it again");
    }
    spec.frequency = frequency;
    spec.channels = count;
    spec.format = format;
    spec.bytesPerFrame = int(SDL_AUDIO_BITSIZE(format) / 8) * count;
    channels.clear();
    channels.resize(std::size_t(allocated));
    for (int ch = 0; ch < allocated; ++ch) {
        Mix_UnregisterAllEffects(ch);
        Mix_Volume(ch, MIX_MAX_VOLUME);
    }
    open = true;
    paused = false;
    mixerOwner = this;
    error.clear();

    // Looping voices that outlived a closed device come back; one-shots do not restart.
    for (auto& [id, v] : voices) {
        v.channel = -1;
        v.waiting = v.params.loop && !v.stalled;
    }
    PlaceWaiting();
    return true;
}

void MixerBackend::Close() {
    if (!open) return;
    Mix_HaltChannel(-1);
    // Chunks go before the device: freeing one looks at the channels.
    channels.clear();
    cache.clear();
    retired.clear();
    Mix_CloseAudio();
    if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio = false;
    open = false;
    paused = false;
    spec = DeviceSpec{};
    if (mixerOwner == this) mixerOwner = nullptr;
    for (auto& [id, v] : voices) {
        v.channel = -1;
        v.loopedChannel = false;
        v.waiting = false;
    }
}

void MixerBackend::Pause() {
    if (!open) return;
    paused = true;
    Mix_Pause(-1);
}

void MixerBackend::Resume() {
    if (!open) return;
    paused = false;
    Mix_Resume(-1);
}

// ---------------------------------------------------------------- clips

engine::Result<std::unique_ptr<MixerBackend::Converted>> MixerBackend::Convert(const AudioClip& clip,
                                                                               float pitch,
                                                                               const DeviceSpec& spec) {
    using Result = engine::Result<std::unique_ptr<Converted>>;
    const std::size_t frames = clip.SampleFrames();
    const int clipChannels = clip.Channels();
    if (frames == 0 || clipChannels <= 0 || clip.Frequency() <= 0) {
        return Result::Fail("holds no sound");
    }
    // A pitch is a different source rate: the same samples, played faster or slower.
    const double sourceRate = double(clip.Frequency()) * std::fabs(double(pitch));
    const int rate = std::max(1, int(std::lround(sourceRate)));
    const double outFrames = std::round(double(frames) * spec.frequency / rate);
    if (outFrames * spec.bytesPerFrame > double(kMaxChunkBytes)) {
        return Result::Fail(
            "too long for the mixer: " + std::to_string(std::int64_t(outFrames)) + " device frames" +
            (std::fabs(pitch - 1.0f) > 1e-3f ? " at pitch " + std::to_string(pitch) : std::string()) +
            ", at most " + std::to_string(kMaxChunkBytes / std::size_t(spec.bytesPerFrame)));
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(clipChannels), rate, spec.format,
                                                 Uint8(spec.channels), spec.frequency);
    if (!stream) {
        return Result::Fail("cannot be converted from " + std::to_string(clipChannels) + " channels at " +
                            std::to_string(rate) + " Hz to the device's " + std::to_string(spec.channels) +
                            " at " + std::to_string(spec.frequency) + " Hz (" + SdlError() + ")");
    }

    auto out = std::make_unique<Converted>();
    out->bytes.reserve(std::size_t(outFrames + 64) * std::size_t(spec.bytesPerFrame));
    const auto drain = [&]() -> bool {
        for (;;) {
            const int available = SDL_AudioStreamAvailable(stream);
            if (available <= 0) return true;
            const std::size_t at = out->bytes.size();
            out->bytes.resize(at + std::size_t(available));
            const int got = SDL_AudioStreamGet(stream, out->bytes.data() + at, available);
            if (got < 0) return false;
            out->bytes.resize(at + std::size_t(got));
            if (got == 0) return true;
        }
    };

    const float* samples = clip.Samples().data();
    const bool backwards = pitch < 0.0f;
    std::vector<float> block;
    bool ok = true;
    for (std::size_t first = 0; ok && first < frames; first += kConvertBlockFrames) {
        const std::size_t n = std::min(kConvertBlockFrames, frames - first);
        const float* from = samples + first * std::size_t(clipChannels);
        if (backwards) {
            // Block `first` of the reversed clip is the clip's frames [frames-first-n, frames-first),
            // reversed.
            block.resize(n * std::size_t(clipChannels));
            for (std::size_t i = 0; i < n; ++i) {
                const float* frame = samples + (frames - 1 - first - i) * std::size_t(clipChannels);
                std::copy(frame, frame + clipChannels,
                          block.begin() + std::ptrdiff_t(i * std::size_t(clipChannels)));
            }
            from = block.data();
        }
        ok = SDL_AudioStreamPut(stream, from, int(n * std::size_t(clipChannels) * sizeof(float))) == 0 &&
             drain();
    }
    // The resampler holds back the last few hundred frames of its input, and flushing does not give
    // them up: silence behind the clip pushes them out, and the result is then cut to the clip's own
    // length at the device rate.
    if (ok) {
        block.assign(std::size_t(1024 + rate / 20) * std::size_t(clipChannels), 0.0f);
        ok = SDL_AudioStreamPut(stream, block.data(), int(block.size() * sizeof(float))) == 0 && drain();
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0 && drain();
    SDL_FreeAudioStream(stream);
    if (!ok) {
        return Result::Fail("conversion to the device format failed (" + SdlError() + ")");
    }
    const auto wanted = std::size_t(std::llround(double(frames) * spec.frequency / rate));
    out->bytes.resize(wanted * std::size_t(spec.bytesPerFrame),
                      0);  // the device is signed 16-bit: 0 is silence
    if (out->bytes.empty()) {
        return Result::Fail("converts to nothing at the device's " + std::to_string(spec.frequency) + " Hz");
    }
    out->chunk = Mix_QuickLoad_RAW(out->bytes.data(), Uint32(out->bytes.size()));
    if (!out->chunk) {
        return Result::Fail("the mixer refused the converted sound (" + SdlError() + ")");
    }
    return out;
}

void MixerBackend::Retire(std::unique_ptr<Converted> converted) {
    if (!converted) return;
    for (std::size_t ch = 0; ch < channels.size(); ++ch)
        if (channels[ch].playing == converted.get()) {
            if (Mix_Playing(int(ch))) {
                retired.push_back(std::move(converted));
                return;
            }
            channels[ch].playing = nullptr;
        }
}

void MixerBackend::PruneCache() {
    for (auto it = cache.begin(); it != cache.end();) {
        const CacheEntry& e = it->second;
        if (e.handle->object != static_cast<const engine::Object*>(it->first)) {
            // The clip is gone; another may be made at its address later.
            Retire(std::move(it->second.converted));
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(retired, [&](const std::unique_ptr<Converted>& r) {
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            if (channels[ch].playing == r.get() && Mix_Playing(int(ch))) return false;
        for (Channel& c : channels)
            if (c.playing == r.get()) c.playing = nullptr;
        return true;
    });
}

const MixerBackend::Converted* MixerBackend::Cached(const AudioClip& clip) {
    PruneCache();
    auto it = cache.find(&clip);
    if (it != cache.end()) {
        const CacheEntry& e = it->second;
        if (e.instance == clip.InstanceId() && e.samples == clip.Samples().data() &&
            e.count == clip.Samples().size() && e.channels == clip.Channels() && e.rate == clip.Frequency())
            return e.converted.get();
        // The clip's sound was replaced since it was converted.
        Retire(std::move(it->second.converted));
        cache.erase(it);
    }
    CacheEntry e;
    e.handle = clip.Handle();
    e.instance = clip.InstanceId();
    e.samples = clip.Samples().data();
    e.count = clip.Samples().size();
    e.channels = clip.Channels();
    e.rate = clip.Frequency();
    engine::Result<std::unique_ptr<Converted>> converted = Convert(clip, 1.0f, spec);
    // A clip that cannot be converted is remembered too, so it is reported once, not at every start.
    if (!converted)
        Report("sound " + (clip.Path().empty() ? clip.Name() : clip.Path()) + ": " + converted.Error());
    else
        e.converted = std::move(converted).Value();
    return cache.emplace(&clip, std::move(e)).first->second.converted.get();
}

const Mix_Chunk* MixerBackend::ChunkFor(const AudioClip& clip) {
    if (!open) return nullptr;
    const Converted* c = Cached(clip);
    return c ? c->chunk : nullptr;
}

// ---------------------------------------------------------------- channels

bool MixerBackend::HasFreeChannel() const {
    for (std::size_t ch = 0; ch < channels.size(); ++ch)
        if (channels[ch].owner == 0 || !Mix_Playing(int(ch))) return true;
    return false;
}

int MixerBackend::PickChannel(const Voice& voice) {
    const int count = int(channels.size());
    for (int ch = 0; ch < count; ++ch)  // free and quiet
        if (channels[std::size_t(ch)].owner == 0 && !Mix_Playing(ch)) return ch;
    for (int ch = 0; ch < count; ++ch) {  // a one-pass voice whose pass is over
        Channel& c = channels[std::size_t(ch)];
        if (!Mix_Playing(ch)) {
            voices.at(c.owner).channel = -1;
            c.owner = 0;
            return ch;
        }
    }
    for (int ch = 0; ch < count; ++ch)  // the tail of a finished one-shot
        if (channels[std::size_t(ch)].owner == 0) return ch;

    // Every channel is taken: the quietest one-shot gives way, the oldest among equals (ids grow).
    const auto quieter = [&](int a, int b) {
        const Voice& va = voices.at(channels[std::size_t(a)].owner);
        const Voice& vb = voices.at(channels[std::size_t(b)].owner);
        const float ga = Gain(va.params), gb = Gain(vb.params);
        return ga != gb ? ga < gb : va.id < vb.id;
    };
    int victim = -1;
    for (int ch = 0; ch < count; ++ch)
        if (voices.at(channels[std::size_t(ch)].owner).oneShot && (victim < 0 || quieter(ch, victim)))
            victim = ch;
    if (victim < 0 && !voice.oneShot) {
        // Only voices started by Play hold channels; a louder one takes from the quietest of them.
        for (int ch = 0; ch < count; ++ch)
            if (Gain(voices.at(channels[std::size_t(ch)].owner).params) < Gain(voice.params) &&
                (victim < 0 || quieter(ch, victim)))
                victim = ch;
    }
    if (victim < 0) return -1;
    Voice& loser = voices.at(channels[std::size_t(victim)].owner);
    loser.channel = -1;
    loser.waiting = !loser.oneShot && loser.params.loop;
    channels[std::size_t(victim)].owner = 0;
    return victim;
}

void MixerBackend::FreeChannel(int ch) {
    Channel& c = channels[std::size_t(ch)];
    Mix_HaltChannel(ch);  // before the pitched copy it may be playing goes
    c.owner = 0;
    c.own.reset();
    c.playing = nullptr;
}

void MixerBackend::ApplyParams(int ch, const VoiceParams& p) {
    Mix_Volume(ch, int(std::lround(Gain(p) * MIX_MAX_VOLUME)));
    // Balance: the near side stays at full level and the far side falls off along a quarter circle,
    // so a sound straight ahead is exactly as loud as a flat one and a hard pan leaves one side silent.
    const float pan = std::isfinite(p.pan) ? std::clamp(p.pan, -1.0f, 1.0f) : 0.0f;
    const double angle = (double(pan) + 1.0) * std::numbers::pi / 4.0;
    const double left = std::min(1.0, std::sqrt(2.0) * std::cos(angle));
    const double right = std::min(1.0, std::sqrt(2.0) * std::sin(angle));
    // 255 on both sides removes the effect, which is what a centred sound should cost.
    if (!Mix_SetPanning(ch, Uint8(std::lround(std::max(0.0, left) * 255.0)),
                        Uint8(std::lround(std::max(0.0, right) * 255.0))))
        Report("audio output: channel " + std::to_string(ch) + " refused its pan (" + SdlError() + ")");
}

void MixerBackend::Place(Voice& voice) {
    voice.waiting = false;
    if (!open) {
        voice.waiting = voice.params.loop;
        return;
    }
    const float pitch = std::isfinite(voice.params.pitch) ? voice.params.pitch : 1.0f;
    if (std::fabs(pitch) < kMinPitch) {
        voice.stalled = true;  // the audio system's clock stands still too
        return;
    }
    voice.stalled = false;

    std::unique_ptr<Converted> own;
    const Converted* sound = nullptr;
    if (std::fabs(pitch - 1.0f) < 1e-3f) {
        sound = Cached(*voice.clip);
    } else {
        engine::Result<std::unique_ptr<Converted>> converted = Convert(*voice.clip, pitch, spec);
        if (!converted)
            Report("sound " + voice.label + ": " + converted.Error());
        else
            own = std::move(converted).Value();
        sound = own.get();
    }
    if (!sound) return;

    const int ch = PickChannel(voice);
    if (ch < 0) {
        voice.waiting = voice.params.loop;
        return;
    }
    FreeChannel(ch);
    Channel& c = channels[std::size_t(ch)];
    ApplyParams(ch, voice.params);  // on the idle channel, so the first buffer already sounds right
    const bool loop = voice.params.loop;
    if (Mix_PlayChannel(ch, sound->chunk, loop ? -1 : 0) < 0) {
        Report("sound " + voice.label + ": the mixer would not play it on channel " + std::to_string(ch) +
               " (" + SdlError() + ")");
        return;
    }
    if (paused) Mix_Pause(ch);
    c.owner = voice.id;
    c.own = std::move(own);
    c.playing = sound;
    voice.channel = ch;
    voice.loopedChannel = loop;
}

void MixerBackend::PlaceWaiting() {
    while (HasFreeChannel()) {
        Voice* next = nullptr;
        for (auto& [id, v] : voices)
            if (v.waiting && (!next || Gain(v.params) > Gain(next->params))) next = &v;
        if (!next) return;
        Place(*next);
        next->waiting = false;  // one try per free channel; a failed conversion does not spin
    }
}

// ---------------------------------------------------------------- voices

void MixerBackend::StartVoice(const VoiceStart& start) {
    if (!start.clip || start.clip->SampleFrames() == 0 || voices.count(start.id)) return;
    Voice v;
    v.id = start.id;
    v.clip = start.clip;
    const std::string clipName = start.clip->Path().empty() ? start.clip->Name() : start.clip->Path();
    v.label = (clipName.empty() ? std::string("(made in code)") : clipName) + " on " +
              (start.source.empty() ? std::string("(no source)") : start.source);
    v.oneShot = start.oneShot;
    v.params = start.params;
    if (v.oneShot) v.params.loop = false;
    Voice& voice = voices.emplace(v.id, std::move(v)).first->second;
    Place(voice);
}

void MixerBackend::UpdateVoice(VoiceId id, const VoiceParams& params) {
    auto it = voices.find(id);
    if (it == voices.end()) return;
    Voice& v = it->second;
    v.params = params;
    if (v.oneShot) v.params.loop = false;
    if (!v.params.loop) v.waiting = false;
    if (v.channel >= 0 && channels[std::size_t(v.channel)].owner == id) {
        ApplyParams(v.channel, v.params);
    } else if (v.stalled && std::isfinite(params.pitch) && std::fabs(params.pitch) >= kMinPitch) {
        Place(v);  // stood still at its first sample until now
    }
}

void MixerBackend::StopVoice(VoiceId id, StopReason reason) {
    auto it = voices.find(id);
    if (it == voices.end()) return;
    const Voice& v = it->second;
    bool freed = false;
    if (open && v.channel >= 0 && channels[std::size_t(v.channel)].owner == id) {
        if (reason == StopReason::Finished && !v.loopedChannel && Mix_Playing(v.channel)) {
            channels[std::size_t(v.channel)].owner = 0;  // let the buffered tail play out
            Mix_ExpireChannel(v.channel, kDrainMs);
        } else {
            FreeChannel(v.channel);
        }
        freed = true;
    }
    voices.erase(it);
    if (freed) PlaceWaiting();
}

int MixerBackend::ChannelOf(VoiceId id) const {
    auto it = voices.find(id);
    if (!open || it == voices.end()) return -1;
    const int ch = it->second.channel;
    if (ch < 0 || channels[std::size_t(ch)].owner != id || !Mix_Playing(ch)) return -1;
    return ch;
}

}  // namespace audio
