/*
 * Keeps the world's playing voices and listeners, and tells the back end what to start, change and
 * stop. Play requests add a voice and start it at once; the end-of-frame hook then advances the
 * clocks, ends or loops clips that ran out, and sends parameters that differ from those last sent.
 * New voices are appended to `voices`, so its order is start order, which the choice of a voice to
 * drop relies on. Removing a voice shifts the later ones down, so loops that remove must manage
 * their index with care.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentBackend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace audio {

namespace {

// Clamps to [lo, hi]; anything that is not a number becomes `fallback`.
float Sane(float v, float lo, float hi, float fallback) {
    // An infinity still has a direction and goes to the nearer bound, while NaN takes the
    // fallback: for a volume, +infinity gives 1 and NaN gives 0. `std::clamp` alone would let NaN
    // through.
    if (!std::isfinite(v)) return std::isinf(v) ? (v > 0 ? hi : lo) : fallback;
    return std::clamp(v, lo, hi);
}

double ClipSeconds(const AudioClip& clip) {
    return clip.Frequency() > 0 ? double(clip.SampleFrames()) / double(clip.Frequency()) : 0.0;
}

// Frame clocks are sums of float steps: a clip that ends "exactly" on a frame must not run one over.
constexpr double kEndSlack = 1e-6;

// Loudness after roll-off at `distance`, before blending.
float Rolloff(const AudioSource& s, float distance) {
    const float minD = Sane(s.minDistance, 0.0f, 1e6f, 1.0f);
    const float maxD = std::max(minD, Sane(s.maxDistance, 0.0f, 1e6f, 500.0f));
    if (distance <= minD) return 1.0f;
    if (s.rolloffMode == RolloffMode::Linear) {
        if (distance >= maxD || maxD <= minD) return 0.0f;
        // Falls in a straight line: with distances 10 and 50, a listener at 30 hears (50 - 30) /
        // 40 = 0.5.
        return (maxD - distance) / (maxD - minD);
    }
    // Beyond maxDistance the gain is held rather than cut to 0. With distances 1 and 500 it is
    // 0.25 at 4, and stays at 0.002 from 500 outwards.
    return minD / std::min(distance, maxD);
}

}  // namespace

AudioSystem::AudioSystem(engine::World& w, std::unique_ptr<AudioBackend> b)
    : world(w), backend(std::move(b)) {
    if (!backend) backend = std::make_unique<SilentBackend>();
    // The hook captures `this`, so it must not outlive the system; the destructor removes it.
    hook = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] { Frame(); });
}

AudioSystem::~AudioSystem() {
    world.RemoveFrameHook(hook);
    // Voices are reported directly instead of through `EndVoiceAt`, since the list is about to go
    // away and must not shrink during this loop.
    for (const Voice& v : voices) backend->StopVoice(v.id, StopReason::Shutdown);
}

AudioSystem& AudioSystem::Install(engine::World& world, std::unique_ptr<AudioBackend> backend) {
    return world.SetService(std::make_unique<AudioSystem>(world, std::move(backend)));
}

AudioSystem& AudioSystem::Of(engine::World& world) {
    if (auto* system = world.GetService<AudioSystem>()) return *system;
    return Install(world);
}

void AudioSystem::SetListenerVolume(float volume) {
    // `std::clamp` would keep NaN, and it would spread into the voices' volumes. NaN also never
    // equals itself, so `Frame` would send those voices an update every frame. Infinities are
    // accepted and clamped to 0 or 1.
    if (std::isnan(volume)) {
        world.log.Error("listener volume: not a number; it stays at " + std::to_string(listenerVolume));
        return;
    }
    listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

SilentBackend* AudioSystem::Silent() {
    return dynamic_cast<SilentBackend*>(backend.get());
}

// ---------------------------------------------------------------- voices

bool AudioSystem::CanPlay(const AudioSource& source, const char* what) {
    if (source.IsActiveAndEnabled()) return true;
    world.log.Error(std::string("AudioSource on ") + source.gameObject().Path() + ": " + what +
                    " refused, the source is disabled or its object inactive");
    return false;
}

void AudioSystem::Play(AudioSource& source) {
    if (!CanPlay(source, "Play")) return;
    // An empty clip counts as none: `Play` still ends the previous main voice, but reports it as
    // stopped rather than restarted.
    const bool hasClip = source.clip && source.clip->SampleFrames() > 0;
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].oneShot && voices[i].source.Get() == &source) {
            EndVoiceAt(i, hasClip ? StopReason::Restarted : StopReason::Stopped);
            break;  // a source has at most one main voice
        }
    if (hasClip) StartVoice(source, source.clip, 1.0f, false);
}

void AudioSystem::PlayOneShot(AudioSource& source, const AudioClip* clip, float volumeScale) {
    if (!CanPlay(source, "PlayOneShot")) return;
    // `Frame` divides positions by the clip's length when looping, so clips without samples are
    // kept out of the voice list.
    if (!clip || clip->SampleFrames() == 0) return;
    StartVoice(source, clip, Sane(volumeScale, 0.0f, 1.0f, 0.0f), true);
}

void AudioSystem::StartVoice(AudioSource& source, const AudioClip* clip, float volumeScale, bool oneShot) {
    // At the limit the oldest one-shot gives way, so that music and loops survive. Only when every
    // voice is a main one does the oldest of those, at index 0, end.
    if (voices.size() >= kMaxVoices) {
        auto oldest = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return v.oneShot; });
        EndVoiceAt(oldest == voices.end() ? 0 : std::size_t(oldest - voices.begin()), StopReason::Stopped);
    }
    Voice v;
    v.id = nextId++;
    v.source = engine::Ref<AudioSource>(&source);
    v.clip = clip;
    v.volumeScale = volumeScale;
    v.oneShot = oneShot;
    v.startFrame = world.time.FrameCount();
    // Remembers what the back end is told at the start, so that `Frame` sends an update only after
    // a change.
    v.sent = ParamsFor(source, volumeScale, oneShot);
    VoiceStart start;
    start.id = v.id;
    start.clip = clip;
    start.oneShot = oneShot;
    start.source = source.gameObject().Path();
    start.frame = v.startFrame;
    start.params = v.sent;
    voices.push_back(std::move(v));
    backend->StartVoice(start);
}

void AudioSystem::EndVoiceAt(std::size_t index, StopReason reason) {
    // The id is copied because the erase destroys the voice that holds it.
    const VoiceId id = voices[index].id;
    voices.erase(voices.begin() + std::ptrdiff_t(index));
    backend->StopVoice(id, reason);
}

void AudioSystem::Stop(AudioSource& source, StopReason reason) {
    // Runs backwards, so an erase shifts only voices that were already checked.
    for (std::size_t i = voices.size(); i-- > 0;)
        if (voices[i].source.Get() == &source) EndVoiceAt(i, reason);
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices.begin(), voices.end(),
                       [&](const Voice& v) { return v.source.Get() == &source; });
}

float AudioSystem::PlaybackTime(const AudioSource& source) const {
    for (const Voice& v : voices)
        if (!v.oneShot && v.source.Get() == &source) return float(v.position);
    return 0.0f;
}

VoiceId AudioSystem::MainVoice(const AudioSource& source) const {
    for (const Voice& v : voices)
        if (!v.oneShot && v.source.Get() == &source) return v.id;
    return 0;
}

std::vector<VoiceId> AudioSystem::VoicesOf(const AudioSource& source) const {
    std::vector<VoiceId> out;
    for (const Voice& v : voices)
        if (v.source.Get() == &source) out.push_back(v.id);
    return out;
}

VoiceParams AudioSystem::ParamsFor(const AudioSource& s, float volumeScale, bool oneShot) const {
    VoiceParams p;
    // The factors multiply: volume 0.8, scale 0.5 and listener volume 0.5 give 0.2. A volume or
    // scale that is NaN counts as 0 and silences the voice.
    float volume = Sane(s.volume, 0.0f, 1.0f, 0.0f) * Sane(volumeScale, 0.0f, 1.0f, 0.0f);
    if (!s.ignoreListenerVolume) volume *= listenerVolume;
    p.volume = s.mute ? 0.0f : volume;
    p.pitch = Sane(s.pitch, -3.0f, 3.0f, 1.0f);
    p.loop = !oneShot && s.loop;
    p.spatialBlend = Sane(s.spatialBlend, 0.0f, 1.0f, 0.0f);
    p.dopplerLevel = Sane(s.dopplerLevel, 0.0f, 5.0f, 1.0f);
    p.bypassEffects = s.bypassEffects;
    p.bypassListenerEffects = s.bypassListenerEffects;
    p.bypassReverbZones = s.bypassReverbZones;
    // A flat sound, or a scene without an active listener, keeps the defaults of gain 1 and pan 0.
    if (p.spatialBlend > 0.0f) {
        if (const AudioListener* ear = ActiveListener()) {
            const math::Vector3 offset = s.transform().Position() - ear->transform().Position();
            const float distance = math::Magnitude(offset);
            // Blends from flat to positional: a roll-off of 0.2 at blend 0.5 gives a gain of 0.6.
            p.distanceGain = math::Lerp(1.0f, Rolloff(s, distance), p.spatialBlend);
            // When source and listener share a spot there is no direction to divide out, so the
            // pan stays in the centre.
            if (distance > 1e-4f) {
                // The dot product of two unit vectors is the sine of the angle off straight ahead
                // when the source is level with the listener: 0 in front, 0.5 at 30 degrees to the
                // right, 1 fully right.
                const float side = glm::dot(offset / distance, math::Normalized(ear->transform().Right()));
                p.pan = std::clamp(side, -1.0f, 1.0f) * p.spatialBlend;
            }
        }
    }
    return p;
}

// ---------------------------------------------------------------- listeners

void AudioSystem::AddListener(AudioListener& listener) {
    // Removing first keeps a listener from being listed twice and moves one that is enabled again
    // to the end, behind those enabled before it.
    RemoveListener(listener);
    listeners.emplace_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    // Empty references are swept out on the same pass.
    std::erase_if(listeners,
                  [&](const engine::Ref<AudioListener>& r) { return r.IsEmpty() || r.Get() == &listener; });
}

AudioListener* AudioSystem::ActiveListener() const {
    for (const auto& r : listeners)
        if (AudioListener* l = r.Get(); l && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

// ---------------------------------------------------------------- frame

void AudioSystem::Frame() {
    const std::int64_t frame = world.time.FrameCount();
    // In the background or under a full-screen advert nothing sounds and no voice moves on.
    const bool hold = world.IsApplicationPaused() || world.time.IsHeld();
    // The back end hears of a pause only when the state flips, as its interface promises.
    if (hold != backendPaused) {
        backendPaused = hold;
        backend->SetPaused(hold);
    }
    // Uses the unscaled clock, so changes to the game's time scale do not alter playback speed.
    // During a hold the step is 0, yet parameter changes are still sent.
    const double step = hold ? 0.0 : double(world.time.UnscaledDeltaTime());
    for (std::size_t i = 0; i < voices.size();) {
        Voice& v = voices[i];
        const AudioSource* s = v.source.Get();
        if (!s) {  // destroyed without being stopped; never expected, but never left playing either
            // The next voice slides into index `i`, so the loop continues without advancing. `v`
            // must not be used after this call.
            EndVoiceAt(i, StopReason::Stopped);
            continue;
        }
        // A voice started in this frame does not move yet, or it would be credited with time from
        // before it began.
        if (v.startFrame < frame) {
            // Only the size of the pitch counts: a step of 0.02 s at pitch -1.5 moves the clock on
            // by 0.03 s, and pitch 0 holds it still.
            v.position += step * std::fabs(double(Sane(s->pitch, -3.0f, 3.0f, 1.0f)));
            const double length = ClipSeconds(*v.clip);
            if (v.position + kEndSlack >= length) {
                if (v.oneShot || !s->loop) {
                    EndVoiceAt(i, StopReason::Finished);
                    continue;
                }
                // Carries the overshoot into the next round to keep the loop in time: 0.53 s in a
                // 0.5 s clip becomes 0.03 s.
                v.position = std::fmod(v.position, length);
                // A position just short of the end passes through `fmod` unchanged, such as
                // 0.4999995 of 0.5. It is set to 0 so that the same end is not met again next
                // frame.
                if (v.position + kEndSlack >= length) v.position = 0.0;
            }
        }
        const VoiceParams now = ParamsFor(*s, v.volumeScale, v.oneShot);
        if (!(now == v.sent)) {
            v.sent = now;
            backend->UpdateVoice(v.id, now);
        }
        ++i;
    }
}

}  // namespace audio
