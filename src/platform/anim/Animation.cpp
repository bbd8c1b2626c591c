/*
 * Plays animation clips by name, with one AnimationState per clip, built from the clip fields when
 * first needed. Commands such as Play and CrossFade set which states are enabled and how their
 * weights should change. LateUpdate then hands the frame's time to Advance, which moves clip times
 * and fades, and Blend turns the resulting weights into shares per layer. The `commanded` flag
 * links commands to the lifecycle: it keeps automatic play from overriding a caller who acted
 * before OnEnable.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimCodecs.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/World.h"

namespace anim {

// The scratch state is made up front so operator[] has something to return for an unknown name. It
// is not in `states`, so it is neither advanced nor blended.
Animation::Animation() : scratch(std::make_unique<AnimationState>(*this, nullptr, "")) {}
Animation::~Animation() = default;

// ---------------------------------------------------------------- states

void Animation::EnsureStates() {
    if (statesBuilt) return;
    // The build runs once. Clips put into the fields after this point get no state from here;
    // AddClip is the way to add one later.
    statesBuilt = true;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const AnimationClip* c = clips[i];
        if (!c) {
            Report("clips[" + std::to_string(i) + "] is empty; it gets no state");
            continue;
        }
        AddState(c, c->Name(), "clips[" + std::to_string(i) + "]");
    }
    if (clip) AddState(clip, clip->Name(), "clip");
}

bool Animation::AddState(const AnimationClip* c, const std::string& name, const std::string& source) {
    if (name.empty()) {
        Report(source + ": a clip without a name gets no state");
        return false;
    }
    if (const AnimationState* have = FindConst(name)) {
        // The same clip listed twice (or as `clip` and in `clips`) is one state.
        if (have->Clip() == c) return true;
        Report(source + ": a state named \"" + name + "\" exists already; this clip gets none");
        return false;
    }
    // Each state has its own allocation, so pointers handed out by Find and States stay valid when
    // the vector grows.
    states.push_back(std::make_unique<AnimationState>(*this, c, name));
    return true;
}

bool Animation::AddClip(const AnimationClip* c, const std::string& name) {
    EnsureStates();
    if (!c) {
        Report("AddClip: no clip given");
        return false;
    }
    const std::string n = name.empty() ? c->Name() : name;
    // Checked before AddState, which counts the same clip under the same name as a success; here
    // any taken name is refused.
    if (FindConst(n)) {
        Report("AddClip: a state named \"" + n + "\" exists already");
        return false;
    }
    return AddState(c, n, "AddClip");
}

const AnimationState* Animation::FindConst(const std::string& name) const {
    for (const auto& s : states)
        if (s->Name() == name) return s.get();
    return nullptr;
}

AnimationState* Animation::Find(const std::string& name) {
    EnsureStates();
    return const_cast<AnimationState*>(FindConst(name));
}

AnimationState* Animation::GetState(const std::string& name) {
    return Find(name);
}

const AnimationState* Animation::GetState(const std::string& name) const {
    // Building the states from the clip fields is a cache fill, not a change anyone can see.
    return const_cast<Animation*>(this)->Find(name);
}

std::vector<AnimationState*> Animation::States() {
    EnsureStates();
    std::vector<AnimationState*> out;
    for (auto& s : states) out.push_back(s.get());
    return out;
}

int Animation::GetClipCount() const {
    const_cast<Animation*>(this)->EnsureStates();
    return int(states.size());
}

AnimationState& Animation::operator[](const std::string& name) {
    if (AnimationState* s = Find(name)) return *s;
    ReportUnknown(name);
    // The scratch state is reset on each use, so whatever was written to it before does not leak.
    AnimationState& s = *scratch;
    s.name = name;
    s.time = 0.0f;
    s.speed = 1.0f;
    s.weight = 0.0f;
    s.layer = 0;
    s.wrapMode = WrapMode::Default;
    s.enabled = false;
    s.fading = s.stopWhenFaded = false;
    return s;
}

void Animation::Report(const std::string& what) const {
    world().log.Error("Animation on " + gameObject().Path() + ": " + what);
}

void Animation::ReportUnknown(const std::string& name) const {
    // `insert` reports whether the name is new, so a lookup repeated each frame logs a single
    // error.
    if (!reported.insert(name).second) return;
    std::string names;
    for (const auto& s : states) names += (names.empty() ? "" : ", ") + s->Name();
    Report("no clip state named \"" + name + "\" (states: " + (names.empty() ? "none" : names) + ")");
}

// ---------------------------------------------------------------- commands

void Animation::StartState(AnimationState& s) {
    s.enabled = true;
    // A state played backwards starts at its end: with speed -1 and a length of 2 it begins at 2.
    s.time = s.speed < 0.0f ? s.Length() : 0.0f;
}

void Animation::StopState(AnimationState& s) {
    // Speed, layer and wrap mode survive a stop; the position, weight and fade do not.
    s.enabled = false;
    s.weight = 0.0f;
    s.time = 0.0f;
    s.fading = false;
    s.stopWhenFaded = false;
}

void Animation::StartFade(AnimationState& s, float to, float length, bool stopAtZero) {
    s.fading = true;
    s.stopWhenFaded = stopAtZero;
    // Fading from the present weight avoids a jump when a fade is interrupted: a state at 0.4 goes
    // on from 0.4.
    s.fadeFrom = s.weight;
    s.fadeTo = to;
    // Must be above 0, since Advance divides by it; CrossFade sends other lengths to Play.
    s.fadeLength = length;
    s.fadeElapsed = 0.0f;
}

bool Animation::Play(PlayMode mode) {
    EnsureStates();
    // Set before the clip check, so even a failed call counts as a command and holds back
    // automatic play.
    commanded = true;
    if (!clip) {
        if (!noDefaultReported) Report("Play: there is no default clip");
        noDefaultReported = true;
        return false;
    }
    return Play(clip->Name(), mode);
}

bool Animation::Play(const std::string& name, PlayMode mode) {
    commanded = true;
    AnimationState* s = Find(name);
    if (!s) {
        ReportUnknown(name);
        return false;
    }
    // Without StopAll, just the states on the same layer are stopped, and other layers go on
    // blending.
    for (auto& t : states)
        if (t.get() != s && (mode == PlayMode::StopAll || t->layer == s->layer)) StopState(*t);
    // A state already running keeps its time, so calling Play each frame does not restart it.
    if (!s->enabled) StartState(*s);
    s->weight = 1.0f;
    s->fading = false;
    s->stopWhenFaded = false;
    return true;
}

bool Animation::CrossFade(const std::string& name, float fadeLength, PlayMode mode) {
    commanded = true;
    AnimationState* s = Find(name);
    if (!s) {
        ReportUnknown(name);
        return false;
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative lengths;
    // these switch at once.
    if (!(fadeLength > 0.0f) || !std::isfinite(fadeLength)) return Play(name, mode);
    for (auto& t : states) {
        if (t.get() == s || !t->enabled || (mode != PlayMode::StopAll && t->layer != s->layer)) continue;
        if (t->weight <= 0.0f)
            StopState(*t);  // nothing to fade out
        else
            StartFade(*t, 0.0f, fadeLength, true);
    }
    // A stopped state fades in from 0, while one already running keeps its time and fades on from
    // its current weight.
    if (!s->enabled) {
        StartState(*s);
        s->weight = 0.0f;
    }
    StartFade(*s, 1.0f, fadeLength, false);
    return true;
}

void Animation::Stop() {
    EnsureStates();
    commanded = true;
    for (auto& s : states) StopState(*s);
}

void Animation::Stop(const std::string& name) {
    commanded = true;
    if (AnimationState* s = Find(name))
        StopState(*s);
    else
        ReportUnknown(name);
}

void Animation::Rewind() {
    EnsureStates();
    // Only the position changes: a playing state plays on, and a stopped one stays stopped.
    for (auto& s : states) s->time = s->speed < 0.0f ? s->Length() : 0.0f;
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = Find(name))
        s->time = s->speed < 0.0f ? s->Length() : 0.0f;
    else
        ReportUnknown(name);
}

// ---------------------------------------------------------------- queries

bool Animation::IsPlaying() const {
    const_cast<Animation*>(this)->EnsureStates();
    for (const auto& s : states)
        if (s->enabled) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name) const {
    const AnimationState* s = GetState(name);
    if (!s) ReportUnknown(name);
    return s && s->enabled;
}

std::vector<Animation::BlendEntry> Animation::Blend() const {
    const_cast<Animation*>(this)->EnsureStates();
    std::vector<const AnimationState*> playing;
    for (const auto& s : states)
        if (s->enabled && s->weight > 0.0f) playing.push_back(s.get());
    // Higher layers come first, and the loop below relies on equal layers being neighbours. The
    // stable sort keeps list order within a layer.
    std::stable_sort(playing.begin(), playing.end(),
                     [](const AnimationState* a, const AnimationState* b) { return a->layer > b->layer; });
    std::vector<BlendEntry> out;
    float left = 1.0f;
    // Each layer takes its share of what the layers above left over. With one state at 0.25 on
    // layer 1 and two at 1 on layer 0, the first gets 0.25, leaving 0.75, and the others get 0.375
    // each. A full layer leaves 0 and ends the loop.
    for (std::size_t i = 0; i < playing.size() && left > 0.0f;) {
        std::size_t end = i;
        float sum = 0.0f;
        while (end < playing.size() && playing[end]->layer == playing[i]->layer)
            sum += std::min(playing[end++]->weight, 1.0f);
        const float layerWeight = std::min(sum, 1.0f);
        for (; i < end; ++i) {
            // `sum` is above 0 here because states without positive weight were left out, so the
            // division is defined.
            const float share = left * layerWeight * (std::min(playing[i]->weight, 1.0f) / sum);
            if (share > 0.0f) out.push_back({playing[i], share});
        }
        left *= 1.0f - layerWeight;
    }
    return out;
}

const AnimationState* Animation::ShownState() const {
    const AnimationState* best = nullptr;
    float bestShare = 0.0f;
    // The strict comparison lets the earlier entry win a tie, which favours the higher layer. With
    // nothing to blend the result is null.
    for (const BlendEntry& e : Blend())
        if (e.weight > bestShare) {
            best = e.state;
            bestShare = e.weight;
        }
    return best;
}

// ---------------------------------------------------------------- time

void Animation::StepTime(AnimationState& s, float seconds) {
    const float delta = seconds * s.speed;
    if (!std::isfinite(delta) || !std::isfinite(s.time)) {
        if (!s.badSpeedReported)
            Report("state \"" + s.Name() + "\": speed or time is not a number; the state holds");
        s.badSpeedReported = true;
        // A bad speed leaves the time where it was, but a bad time goes back to 0, or the state
        // could not recover once its speed is valid again.
        if (!std::isfinite(s.time)) s.time = 0.0f;
        return;
    }
    const float len = s.Length();
    switch (s.EffectiveWrapMode()) {
        case WrapMode::Loop:
            // A clip of zero length has nothing to wrap over and stays at 0.
            s.time = len > 0.0f ? AnimationState::PositiveMod(s.time + delta, len) : 0.0f;
            break;
        case WrapMode::PingPong:
            // The period is one pass each way, so the stored time may exceed the clip's length: a
            // 2-second clip wraps at 4.
            s.time = len > 0.0f ? AnimationState::PositiveMod(s.time + delta, 2.0f * len) : 0.0f;
            break;
        case WrapMode::ClampForever:
            s.time = std::clamp(s.time + delta, 0.0f, len);
            break;
        default: {  // Once: the end (the start, played backwards) stops and rewinds the state
            const float t = s.time + delta;
            // The end tested depends on the direction of travel, so a state starting at 0 is not
            // stopped when it plays forwards. With speed 0 neither test holds and the state keeps
            // its place.
            if ((delta > 0.0f && t >= len) || (delta < 0.0f && t <= 0.0f))
                StopState(s);
            else
                s.time = t;
        }
    }
}

void Animation::Advance(float seconds) {
    // Steps of zero, below zero or NaN change nothing, fades included.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    EnsureStates();
    for (auto& sp : states) {
        AnimationState& s = *sp;
        if (!s.enabled) continue;
        StepTime(s, seconds);
        // A Once state that has just reached its end was stopped by StepTime, and its weight must
        // stay 0.
        if (!s.enabled || !s.fading) continue;
        // Fades count the step itself, not the step times the state's speed, so a fast clip does
        // not fade faster.
        s.fadeElapsed += seconds;
        const float f = std::min(s.fadeElapsed / s.fadeLength, 1.0f);
        // Linear: from 1 to 0 over 0.5 s, the weight after 0.25 s is 0.5.
        s.weight = s.fadeFrom + (s.fadeTo - s.fadeFrom) * f;
        if (f >= 1.0f) {
            s.fading = false;
            s.weight = s.fadeTo;
            // Stopping also rewinds, so the next Play starts this state afresh.
            if (s.stopWhenFaded && s.fadeTo <= 0.0f) StopState(s);
        }
    }
}

// ---------------------------------------------------------------- lifecycle

void Animation::OnEnable() {
    // A command given before enabling wins over the default clip.
    if (playAutomatically && clip && !commanded) Play();
}

void Animation::OnDisable() {
    // Lets the next enabling play automatically again. The states are not stopped here, so a
    // default clip still enabled then goes on from its old time.
    commanded = false;
}

void Animation::LateUpdate() {
    Advance(world().time.DeltaTime());
}

void Animation::Register(engine::TypeRegistry& types) {
    if (types.Find("Animation")) return;
    engine::RegisterComponent<Animation>(types, "Animation")
        .Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode);
}

}  // namespace anim
