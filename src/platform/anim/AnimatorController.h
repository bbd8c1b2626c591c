#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/FieldProblem.h"

namespace engine {
class TypeRegistry;
}

namespace anim {

class AnimationClip;

/// The kinds of animator parameter.
enum class ParameterType : std::uint8_t {
    Bool,     // set and read by game code; stays until changed
    Trigger,  // set by game code; cleared by the first transition that uses it, or by ResetTrigger
};

/// One parameter of the state graph. Scene data: {"name": "Walk", "type": "Bool", "default": false}
/// or {"name": "Shake", "type": "Trigger"}.
struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool defaultValue = false;  // Bool only
};

/// One state: what it plays and how fast. Scene data: {"name": "Walk", "clip": "Anims/Walk",
/// "speed": 1}; the clip may be left out (a state with nothing to show, length 0).
struct AnimatorStateDef {
    std::string name;
    const AnimationClip* clip = nullptr;
    float speed = 1.0f;  // 0 or more
};

/// One condition of a transition: a bool parameter equal to `equals`, or a trigger that is set.
/// Scene data: {"parameter": "Walk", "equals": true} or {"parameter": "Shake"}.
struct AnimatorCondition {
    std::string parameter;
    bool equals = true;  // must stay true for a trigger
};

/// A move from one state (or from any state) to another. It fires in the first animator step in
/// which every condition holds and, when it has an exit time, the source state's normalized time has
/// reached it. Scene data: {"from": "Idle", "to": "Walk", "conditions": [...], "duration": 0.25,
/// "exitTime": 0.9, "canTransitionToSelf": false}; "from": "AnyState" leaves any state.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    /// Seconds of the animator's clock over which the two states blend; 0 switches at once.
    float duration = 0.0f;
    /// Normalized time of the source state from which the transition may fire (when hasExitTime).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    /// For AnyState transitions: may it re-enter the state that is current? Off by default, so that a
    /// bool condition that stays true does not restart the state every step.
    bool canTransitionToSelf = false;
};

/// A state graph for `Animator`s: parameters, states and transitions; shared by every animator that
/// names it. Owned by the world's resource loader (or by whoever made it in code).
///
/// Scene data: {"kind": "asset", "type": "AnimatorController", "parameters": [...], "states": [...],
/// "defaultState": "Idle", "transitions": [...]}. A graph that names a state or parameter it does not
/// have, repeats a name, or holds a transition that could fire every step is refused at load with the
/// field named.
class AnimatorController : public engine::Asset {
public:
    /// The source name of transitions that leave any state.
    static constexpr const char* kAnyState = "AnyState";

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDef> states;
    /// The state an animator starts in; the first state when empty.
    std::string defaultState;
    /// Checked in order: AnyState transitions first, then the current state's, in the order given.
    std::vector<AnimatorTransition> transitions;

    /// Index of the state or parameter with this name, or -1.
    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;
    /// Index of the state an animator starts in, or -1 for a graph without states.
    int DefaultStateIndex() const;

    /// Empty when the graph is sound; otherwise the field at fault ("transitions[2].to") and the reason.
    engine::FieldProblem Problem() const;

    /// Registers the asset type "AnimatorController".
    static void Register(engine::TypeRegistry& types);
};

}  // namespace anim
