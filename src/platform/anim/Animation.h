#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationState.h"
#include "platform/engine/Component.h"

namespace anim {

class AnimationClip;

/// Which states a Play or CrossFade stops.
enum class PlayMode : std::uint8_t {
    StopSameLayer,  // only the states on the played state's layer
    StopAll,        // every other state
};

/// Clip animation: a set of named clip states that play, stop and cross-fade, on layers. It holds the
/// state a renderer shows and game code asks about; there is no skinning. States advance with game
/// time (stand still at time scale 0), once per frame in `LateUpdate` (see kAnimationExecutionOrder).
///
/// Scene data: {"type": "Animation", "clip": "Anims/Idle", "clips": ["Anims/Idle", "Anims/Walk"],
/// "playAutomatically": true, "wrapMode": "Loop"}. One state per clip, named after the clip; the
/// default `clip` gets a state even when `clips` leaves it out. The clip fields are read when the
/// states are first needed; later clips come in with `AddClip`.
///
/// Bad names never crash: an unknown state name gives one error line per name and a harmless result.
class Animation : public engine::Component {
public:
    /// The default clip: what `Play()` plays and what plays by itself when enabled.
    const AnimationClip* clip = nullptr;
    /// The clips that get states, in order.
    std::vector<const AnimationClip*> clips;
    /// Play `clip` when the component becomes enabled, unless game code has already played, cross-faded
    /// or stopped something since it was last disabled (an owner that sets up the states in its own
    /// activation wins over the default).
    bool playAutomatically = true;
    /// The wrap mode of every state whose own mode is Default.
    WrapMode wrapMode = WrapMode::Default;

    Animation();
    ~Animation() override;

    /// Plays the default clip; false (with an error line) when there is none.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    /// Plays the state at full weight at once and stops the others that `mode` names. A state that is
    /// already playing goes on from where it is; a stopped one starts at its start (at its end when
    /// its speed is below 0). False, with one error line per unknown name, when there is no such state.
    bool Play(const std::string& name, PlayMode mode = PlayMode::StopSameLayer);
    /// Fades the state in to weight 1 over `fadeLength` seconds and fades out the others that `mode`
    /// names, which stop once their weight reaches 0. A fade length of 0 or less is a `Play`. False for
    /// an unknown name, as `Play`.
    bool CrossFade(const std::string& name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    /// Stops every state: not playing, weight 0, time back to the start.
    void Stop();
    /// Stops one state; an unknown name gives one error line.
    void Stop(const std::string& name);
    /// Puts every state's time (or one state's) back to its start without stopping it.
    void Rewind();
    void Rewind(const std::string& name);

    /// True when any state plays.
    bool IsPlaying() const;
    /// True while the named state plays (a state fading out still plays); false, with one error line,
    /// for an unknown name.
    bool IsPlaying(const std::string& name) const;

    /// The named state. An unknown name gives one error line and a detached scratch state whose
    /// changes have no effect, so that `anim["Walk"].speed = 2` is harmless on bad content.
    AnimationState& operator[](const std::string& name);
    /// The named state, or nullptr (no error line): for code that checks.
    AnimationState* GetState(const std::string& name);
    const AnimationState* GetState(const std::string& name) const;
    /// Every state, in the order the clips came.
    std::vector<AnimationState*> States();
    int GetClipCount() const;
    /// Adds a state for `clip` named `name` (the clip's name when empty). Refused, with an error line,
    /// for an empty clip or a name that is taken.
    bool AddClip(const AnimationClip* clip, const std::string& name = "");

    /// One state as it shows after layering: `weight` is its share of the pose, 0..1.
    struct BlendEntry {
        const AnimationState* state = nullptr;
        float weight = 0.0f;
    };
    /// The playing states with a share of the pose, highest layer first. Layers are taken from the top:
    /// a layer whose weights add up to w (capped at 1) takes w of what is left, shared in proportion to
    /// its states' weights, and the layers below share the rest. The shares add up to at most 1.
    std::vector<BlendEntry> Blend() const;
    /// The state with the largest share of the pose (the higher layer on a tie), or nullptr when
    /// nothing shows.
    const AnimationState* ShownState() const;

    /// Advances every playing state and fade by `seconds` of this Animation's clock (0 or less does
    /// nothing). `LateUpdate` calls it with the frame's game delta time.
    void Advance(float seconds);

    int ExecutionOrder() const override { return kAnimationExecutionOrder; }

    /// Registers the component type "Animation".
    static void Register(engine::TypeRegistry& types);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void EnsureStates();
    AnimationState* Find(const std::string& name);
    const AnimationState* FindConst(const std::string& name) const;
    void ReportUnknown(const std::string& name) const;
    void Report(const std::string& what) const;
    void StopState(AnimationState& s);
    void StartState(AnimationState& s);
    void StartFade(AnimationState& s, float to, float length, bool stopAtZero);
    void StepTime(AnimationState& s, float seconds);
    bool AddState(const AnimationClip* c, const std::string& name, const std::string& source);

    std::vector<std::unique_ptr<AnimationState>> states;
    std::unique_ptr<AnimationState> scratch;
    bool statesBuilt = false;
    bool commanded = false;                  // Play, CrossFade or Stop since the last OnDisable
    mutable std::set<std::string> reported;  // unknown names already reported
    bool noDefaultReported = false;
};

}  // namespace anim
