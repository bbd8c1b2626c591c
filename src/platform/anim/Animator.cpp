/*
 * Runs a state graph as indexes and clocks. Queries and setters first go through `EnsureReady()`,
 * which on first use, or after `controller` changes, checks the graph and turns its names into
 * indexes. Setters write into `values`; no state changes until `Advance`, which adds time, lands a
 * running transition and then lets `FireTransitions` start at most one more. `current` stays the
 * source state while `next` holds the target, and `next` is -1 when no transition runs.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimCodecs.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/World.h"

namespace anim {

namespace {
const std::string kNoName;
constexpr int kAnyType = -1;

float PositiveMod(float x, float m) {
    // `fmod` keeps the sign of x: -0.5 with m = 2 gives -0.5, then 1.5. A tiny negative remainder
    // can round up to m itself, which the return line turns into 0.
    float r = std::fmod(x, m);
    if (r < 0.0f) r += m;
    return r >= m ? 0.0f : r;
}
}  // namespace

// ---------------------------------------------------------------- graph

bool Animator::EnsureReady() const {
    // The cache is keyed on the controller's address, and a failed build is cached too, so later
    // calls return false without checking the graph again.
    if (built && builtFor == controller) return usable;
    built = true;
    builtFor = controller;
    usable = false;
    values.clear();
    transitions.clear();
    current = next = -1;
    currentTime = nextTime = transitionElapsed = transitionLength = 0.0f;
    if (!controller) {
        Report("controller", "has no controller; it stands still");
        return false;
    }
    // Graphs from scene data were checked at load; one made in code is checked here.
    if (const engine::FieldProblem problem = controller->Problem(); !problem.IsEmpty()) {
        Report("controller:" + controller->Path(), "controller \"" + controller->Name() + "\", " +
                                                       problem.field + ": " + problem.message +
                                                       "; the animator stands still");
        return false;
    }
    // One slot per parameter, in the graph's order, so an index from `FindParameter` fits both
    // lists. Triggers start cleared.
    for (const AnimatorParameter& p : controller->parameters)
        values.push_back(p.type == ParameterType::Bool && p.defaultValue);
    for (const AnimatorTransition& t : controller->transitions) {
        // A stored -1 can only mean any state: `Problem()` has already refused names that the
        // lookups here would not find.
        Transition c{t.from == AnimatorController::kAnyState ? -1 : controller->FindState(t.from),
                     controller->FindState(t.to),
                     {},
                     t.duration,
                     t.hasExitTime,
                     t.exitTime,
                     t.canTransitionToSelf};
        for (const AnimatorCondition& k : t.conditions) {
            const int p = controller->FindParameter(k.parameter);
            c.conditions.push_back(
                {p, k.equals, controller->parameters[std::size_t(p)].type == ParameterType::Trigger});
        }
        transitions.push_back(std::move(c));
    }
    current = controller->DefaultStateIndex();
    usable = true;
    return true;
}

void Animator::Report(const std::string& key, const std::string& what) const {
    if (!reported.insert(key).second) return;
    world().log.Error("Animator on " + gameObject().Path() + ": " + what);
}

int Animator::Parameter(const std::string& name, int wantedType, const char* operation) const {
    if (!EnsureReady()) return -1;  // the missing graph was reported once; its names are not
    const int i = controller->FindParameter(name);
    if (i < 0) {
        std::string names;
        for (const AnimatorParameter& p : controller->parameters)
            names += (names.empty() ? "" : ", ") + p.name;
        Report("name:" + name, std::string(operation) + ": no parameter named \"" + name +
                                   "\" (parameters: " + (names.empty() ? "none" : names) + ")");
        return -1;
    }
    const ParameterType type = controller->parameters[std::size_t(i)].type;
    // `GetBool` passes `kAnyType` because it reads both kinds; the setters insist on their own, so
    // `SetBool` cannot set or clear a trigger.
    if (wantedType != kAnyType && int(type) != wantedType) {
        Report("type:" + name,
               std::string(operation) + ": \"" + name + "\" is a " +
                   (type == ParameterType::Trigger ? "trigger (use SetTrigger)" : "bool (use SetBool)"));
        return -1;
    }
    return i;
}

// ---------------------------------------------------------------- parameters

void Animator::SetBool(const std::string& name, bool value) {
    const int i = Parameter(name, int(ParameterType::Bool), "SetBool");
    if (i >= 0) values[std::size_t(i)] = value;
}

bool Animator::GetBool(const std::string& name) const {
    const int i = Parameter(name, kAnyType, "GetBool");
    return i >= 0 && values[std::size_t(i)];
}

void Animator::SetTrigger(const std::string& name) {
    const int i = Parameter(name, int(ParameterType::Trigger), "SetTrigger");
    if (i >= 0) values[std::size_t(i)] = true;
}

void Animator::ResetTrigger(const std::string& name) {
    const int i = Parameter(name, int(ParameterType::Trigger), "ResetTrigger");
    if (i >= 0) values[std::size_t(i)] = false;
}

bool Animator::HasParameter(const std::string& name) const {
    return EnsureReady() && controller->FindParameter(name) >= 0;
}

// ---------------------------------------------------------------- states

float Animator::StateLength(int state) const {
    const AnimationClip* c = controller->states[std::size_t(state)].clip;
    return c ? c->Length() : 0.0f;
}

float Animator::StateSpeed(int state) const {
    return controller->states[std::size_t(state)].speed;
}

float Animator::Normalized(int state, float seconds) const {
    const float len = StateLength(state);
    // Not wrapped: 3 seconds of a 2 second clip give 1.5. A zero-length state jumps from 0 to 1
    // once time passes, so an exit time of up to 1 can still be met.
    if (len > 0.0f) return seconds / len;
    return seconds > 0.0f ? 1.0f : 0.0f;
}

float Animator::Sample(int state, float seconds) const {
    const AnimationClip* c = controller->states[std::size_t(state)].clip;
    const float len = c ? c->Length() : 0.0f;
    if (len <= 0.0f) return 0.0f;
    // Only the clip's own mode counts here, and Default holds the end as Once does. PingPong with
    // length 2 at 3 seconds: t is 3, so the result is 4 - 3 = 1.
    switch (c->wrapMode) {
        case WrapMode::Loop:
            return PositiveMod(seconds, len);
        case WrapMode::PingPong: {
            const float t = PositiveMod(seconds, 2.0f * len);
            return t <= len ? t : 2.0f * len - t;
        }
        default:
            return std::clamp(seconds, 0.0f, len);
    }
}

const std::string& Animator::CurrentStateName() const {
    return EnsureReady() ? controller->states[std::size_t(current)].name : kNoName;
}

float Animator::NormalizedTime() const {
    return EnsureReady() ? Normalized(current, currentTime) : 0.0f;
}

const AnimationClip* Animator::CurrentClip() const {
    return EnsureReady() ? controller->states[std::size_t(current)].clip : nullptr;
}

float Animator::CurrentSampleTime() const {
    return EnsureReady() ? Sample(current, currentTime) : 0.0f;
}

bool Animator::IsInTransition() const {
    return EnsureReady() && next >= 0;
}

const std::string& Animator::NextStateName() const {
    return IsInTransition() ? controller->states[std::size_t(next)].name : kNoName;
}

float Animator::NextNormalizedTime() const {
    return IsInTransition() ? Normalized(next, nextTime) : 0.0f;
}

float Animator::NextSampleTime() const {
    return IsInTransition() ? Sample(next, nextTime) : 0.0f;
}

float Animator::TransitionProgress() const {
    // The division is by more than 0, because `next` is set only for durations above 0.
    return IsInTransition() ? std::min(transitionElapsed / transitionLength, 1.0f) : 0.0f;
}

// ---------------------------------------------------------------- stepping

void Animator::Advance(float seconds) {
    // Written as a negated test so that NaN is turned away as well.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    if (!EnsureReady()) return;
    if (!std::isfinite(speed) || speed < 0.0f) {
        Report("speed", "speed " + std::to_string(speed) + " is not 0 or more; the animator holds");
        return;
    }
    const float step = seconds * speed;
    // At speed 0 nothing may change, so this returns before transitions are tried and triggers
    // stay set.
    if (step <= 0.0f) return;
    currentTime += step * StateSpeed(current);
    if (next >= 0) {
        nextTime += step * StateSpeed(next);
        // Transition time follows the animator's speed but not the states' own speeds. A 0.25
        // second transition in steps of 0.1 reaches 0.1 and 0.2, then lands at 0.3.
        transitionElapsed += step;
        if (transitionElapsed < transitionLength) return;  // no new transition while one runs
        current = next;
        // The target keeps the time it gained while blending in, so its pose does not jump; this
        // copy must come before the reset below.
        currentTime = nextTime;
        next = -1;
        nextTime = transitionElapsed = transitionLength = 0.0f;
    }
    // Also reached in the step that lands a transition, so the next one can start in that same
    // step.
    FireTransitions();
}

void Animator::FireTransitions() {
    auto holds = [&](const Transition& t) {
        // Time in the state is not wrapped, so a looping clip that has passed its exit time keeps
        // meeting this test on later steps.
        if (t.hasExitTime && Normalized(current, currentTime) < t.exitTime) return false;
        for (const Condition& c : t.conditions)
            if (c.trigger ? !values[std::size_t(c.parameter)] : values[std::size_t(c.parameter)] != c.equals)
                return false;
        return true;
    };
    const Transition* fire = nullptr;
    // The first match in graph order wins, so list order is priority. Without the self check, a
    // bool condition that stays true would keep restarting the state it leads to.
    for (const Transition& t : transitions)
        if (t.from < 0 && (t.to != current || t.canTransitionToSelf) && holds(t)) {
            fire = &t;
            break;
        }
    if (!fire)
        for (const Transition& t : transitions)
            if (t.from == current && holds(t)) {
                fire = &t;
                break;
            }
    if (!fire) return;
    // Cleared only for the transition chosen: a trigger tested by one that failed on another
    // condition stays set for a later step.
    for (const Condition& c : fire->conditions)
        if (c.trigger) values[std::size_t(c.parameter)] = false;
    // An instant change leaves `next` at -1. Otherwise `current` stays the source until `Advance`
    // lands the transition.
    if (fire->duration <= 0.0f) {
        current = fire->to;
        currentTime = 0.0f;
    } else {
        next = fire->to;
        nextTime = 0.0f;
        transitionElapsed = 0.0f;
        transitionLength = fire->duration;
    }
}

void Animator::LateUpdate() {
    const engine::Time& t = world().time;
    Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? t.UnscaledDeltaTime() : t.DeltaTime());
}

void Animator::Register(engine::TypeRegistry& types) {
    if (types.Find("Animator")) return;
    engine::RegisterComponent<Animator>(types, "Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Method("SetTrigger", &Animator::SetTrigger);
}

}  // namespace anim
