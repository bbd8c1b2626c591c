/*
 * Looks up states and parameters by name and checks that a state graph is sound before an animator
 * runs it. `Problem()` goes through parameters, states, the default state and then transitions,
 * and stops at the first fault, naming it by its path, such as `transitions[2].to`. `Animator`
 * relies on that check when it turns names into indexes, since the lookups return -1 for an
 * unknown name.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>

#include "platform/anim/AnimCodecs.h"
#include "platform/anim/AnimationClip.h"

namespace anim {

int AnimatorController::FindState(const std::string& name) const {
    // The first match wins, which `Problem()` uses to detect duplicates.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

int AnimatorController::DefaultStateIndex() const {
    // An empty graph or an unknown default name gives -1. `Problem()` refuses both, so an animator
    // that passed the check starts at a valid index.
    if (states.empty()) return -1;
    if (defaultState.empty()) return 0;
    return FindState(defaultState);
}

engine::FieldProblem AnimatorController::Problem() const {
    auto fail = [](std::string field, std::string why) {
        return engine::FieldProblem{std::move(field), std::move(why)};
    };
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string at = "parameters[" + std::to_string(i) + "]";
        const AnimatorParameter& p = parameters[i];
        if (p.name.empty()) return fail(at + ".name", "a parameter needs a name");
        // If entries 1 and 3 share a name, the lookup for 3 finds 1, so the later entry is the one
        // reported.
        if (FindParameter(p.name) != int(i))
            return fail(at + ".name", "a second parameter named \"" + p.name + "\"");
        if (p.type == ParameterType::Trigger && p.defaultValue)
            return fail(at + ".default", "a trigger starts cleared; only a Bool has a default");
    }
    if (states.empty()) return fail("states", "a state graph needs at least one state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string at = "states[" + std::to_string(i) + "]";
        const AnimatorStateDef& s = states[i];
        if (s.name.empty()) return fail(at + ".name", "a state needs a name");
        // A state with this name could not be told apart from the any-state source in a
        // transition's `from`.
        if (s.name == kAnyState)
            return fail(at + ".name", std::string("\"") + kAnyState + "\" is the name for any state");
        if (FindState(s.name) != int(i)) return fail(at + ".name", "a second state named \"" + s.name + "\"");
        // NaN and infinity are refused as well, because the speed is multiplied into the
        // animator's clock. A speed of 0 is allowed and holds the pose.
        if (!std::isfinite(s.speed) || s.speed < 0.0f)
            return fail(at + ".speed", "a state's speed is 0 or more, got " + std::to_string(s.speed));
    }
    if (!defaultState.empty() && FindState(defaultState) < 0)
        return fail("defaultState", "no state named \"" + defaultState + "\"");
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const std::string at = "transitions[" + std::to_string(i) + "]";
        const AnimatorTransition& t = transitions[i];
        if (t.from != kAnyState && FindState(t.from) < 0)
            return fail(at + ".from", "no state named \"" + t.from + "\" (nor \"" + kAnyState + "\")");
        // Unlike `from`, the target must be a real state, since the animator makes it the current
        // one.
        if (FindState(t.to) < 0) return fail(at + ".to", "no state named \"" + t.to + "\"");
        if (!std::isfinite(t.duration) || t.duration < 0.0f)
            return fail(at + ".duration", "a transition's duration is 0 or more seconds");
        // Checked only when it is used. Values above 1 are allowed: 1.5 waits until halfway
        // through the second pass of a clip.
        if (t.hasExitTime && (!std::isfinite(t.exitTime) || t.exitTime < 0.0f))
            return fail(at + ".exitTime", "an exit time is a normalized time of 0 or more");
        if (t.conditions.empty() && !t.hasExitTime)
            return fail(at,
                        "a transition without conditions needs an exit time, or it would fire at every step");
        for (std::size_t k = 0; k < t.conditions.size(); ++k) {
            const std::string cat = at + ".conditions[" + std::to_string(k) + "]";
            const AnimatorCondition& c = t.conditions[k];
            const int p = FindParameter(c.parameter);
            if (p < 0) return fail(cat + ".parameter", "no parameter named \"" + c.parameter + "\"");
            // `Animator` does not look at `equals` for a trigger, so a false accepted here would
            // act as true.
            if (parameters[std::size_t(p)].type == ParameterType::Trigger && !c.equals)
                return fail(cat + ".equals",
                            "a trigger condition holds when the trigger is set; it has no false form");
        }
    }
    return {};
}

void AnimatorController::Register(engine::TypeRegistry& types) {
    if (types.Find("AnimatorController")) return;
    engine::TypeInfo* info = engine::NewAssetType<AnimatorController>(types, "AnimatorController");
    // The graph is judged whole once the file is read: a transition may name a state listed after it.
    engine::AddCheckedField<AnimatorController>(*info, "parameters", &AnimatorController::parameters);
    engine::AddCheckedField<AnimatorController>(*info, "states", &AnimatorController::states);
    engine::AddCheckedField<AnimatorController>(*info, "defaultState", &AnimatorController::defaultState);
    engine::AddCheckedField<AnimatorController>(*info, "transitions", &AnimatorController::transitions);
}

}  // namespace anim
