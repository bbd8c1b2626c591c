#pragma once
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/engine/Component.h"

namespace anim {

class AnimationClip;
class AnimatorController;

/// A state-machine animator: bool and trigger parameters drive the transitions of a shared state
/// graph (`AnimatorController`). It holds what a renderer shows (the current state, its clip and time,
/// a blend into the next state while a transition runs) and what game code sets; there is no skinning.
///
/// Once per frame, in `LateUpdate` (see kAnimationExecutionOrder), it advances by the frame's game time
/// (`updateMode` Normal, so it stands still at time scale 0) or real time (UnscaledTime), times
/// `speed`. A step advances the current state, finishes a running transition when its duration is
/// over, and otherwise fires at most one transition: the first, AnyState transitions before the
/// current state's, whose conditions all hold. Firing clears the triggers its conditions use, so one
/// `SetTrigger` moves the graph once. A frozen animator changes nothing, triggers included.
///
/// The parameters and the current state are made from the graph when first needed and kept while the
/// component is disabled, so values that an owner sets in its own activation, before this
/// component's, stay. Scene data: {"type": "Animator", "controller": "Anims/PromoBox", "speed": 1,
/// "updateMode": "UnscaledTime"}.
///
/// Bad names never crash: an unknown parameter, or one of the other kind, gives one error line per
/// name and is ignored (GetBool reads false). Without a usable graph the animator stands still and
/// says so once.
class Animator : public engine::Component {
public:
    /// The state graph; nullptr for none. Changing it starts the animator afresh from the new graph.
    const AnimatorController* controller = nullptr;
    /// Multiplier of the animator's clock, 0 or more (a negative or non-number value holds it).
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    void SetBool(const std::string& name, bool value);
    /// The value of a bool parameter, or whether a trigger is set; false for an unknown name.
    bool GetBool(const std::string& name) const;
    /// Sets a trigger; it stays set until a transition that uses it fires, or `ResetTrigger`.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// True when the graph has a parameter of this name (no error line).
    bool HasParameter(const std::string& name) const;

    /// Name of the current state (the source while a transition runs); "" without a usable graph.
    const std::string& CurrentStateName() const;
    /// Time in the current state over its clip's length: 0 on entry, 1 at the clip's end, on past 1 as
    /// a looping clip repeats. A state of length 0 reads 1 once any time has passed in it.
    float NormalizedTime() const;
    /// The current state's clip (nullptr for a state without one) and the pose time to draw it at,
    /// in [0, length], after the clip's wrap mode (Loop and PingPong repeat; the others hold the end).
    const AnimationClip* CurrentClip() const;
    float CurrentSampleTime() const;
    /// While a transition runs: the state it goes to, its time and the blend 0..1 towards it.
    bool IsInTransition() const;
    const std::string& NextStateName() const;
    float NextNormalizedTime() const;
    float NextSampleTime() const;
    float TransitionProgress() const;

    /// One step of `seconds` of the animator's clock before `speed` (0 or less does nothing).
    /// `LateUpdate` calls it with the frame's delta time for `updateMode`.
    void Advance(float seconds);

    int ExecutionOrder() const override { return kAnimationExecutionOrder; }

    /// Registers the component type "Animator"; its method "SetTrigger" (string argument) can be bound
    /// from click lists.
    static void Register(engine::TypeRegistry& types);

protected:
    void LateUpdate() override;

private:
    struct Condition {
        int parameter;
        bool equals;
        bool trigger;
    };
    struct Transition {
        int from;  // -1 for any state
        int to;
        std::vector<Condition> conditions;
        float duration;
        bool hasExitTime;
        float exitTime;
        bool canTransitionToSelf;
    };

    bool EnsureReady() const;
    int Parameter(const std::string& name, int wantedType, const char* operation) const;
    void Report(const std::string& key, const std::string& what) const;
    float StateLength(int state) const;
    float StateSpeed(int state) const;
    float Normalized(int state, float seconds) const;
    float Sample(int state, float seconds) const;
    void FireTransitions();

    // Made from the graph when first needed (a cache of the graph, so const queries may fill it).
    mutable const AnimatorController* builtFor = nullptr;
    mutable bool built = false;
    mutable bool usable = false;
    mutable std::vector<bool> values;
    mutable std::vector<Transition> transitions;
    mutable int current = -1;
    mutable float currentTime = 0.0f;
    // The transition that runs, if any.
    mutable int next = -1;
    mutable float nextTime = 0.0f;
    mutable float transitionElapsed = 0.0f;
    mutable float transitionLength = 0.0f;

    mutable std::set<std::string> reported;
};

}  // namespace anim
