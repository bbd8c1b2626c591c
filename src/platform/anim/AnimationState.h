#pragma once
#include <string>

#include "platform/anim/AnimTypes.h"

namespace anim {

class Animation;
class AnimationClip;

/// The playback state of one clip inside an `Animation`, addressed by its name. Owned by the
/// Animation, at a stable address for the Animation's life; game code sets `speed`, `layer`,
/// `wrapMode`, `time` and `weight` directly.
class AnimationState {
public:
    AnimationState(const Animation& owner, const AnimationClip* clip, std::string name);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    /// Seconds into the clip. The Animation keeps it inside one cycle: [0, length] for Once and
    /// ClampForever, [0, length) for Loop, [0, 2 x length) for PingPong (the second half runs back).
    float time = 0.0f;
    /// Playback rate: 1 is normal, 0 holds the pose, below 0 plays backwards.
    float speed = 1.0f;
    /// Blend weight 0..1 within the layer; cross-fades move it.
    float weight = 0.0f;
    /// Higher layers take priority: a playing state covers the lower layers by its weight.
    int layer = 0;
    /// Default takes the Animation's wrap mode.
    WrapMode wrapMode = WrapMode::Default;
    /// True while the state plays (its time advances).
    bool enabled = false;

    const std::string& Name() const { return name; }
    /// The clip, or nullptr for a state made without one (length 0).
    const AnimationClip* Clip() const { return clip; }
    /// The clip's length in seconds (0 without a clip).
    float Length() const;
    /// `time` / length: 0..1 within a plain cycle, up to 2 in PingPong; 0 for a zero-length clip.
    float NormalizedTime() const;
    /// Sets `time` from a fraction of the length.
    void SetNormalizedTime(float t);
    /// `wrapMode`, or the Animation's when Default, Once when both are Default.
    WrapMode EffectiveWrapMode() const;
    /// The pose time a renderer draws, in [0, length], whatever `time` holds.
    float SampleTime() const;
    /// True while a cross-fade moves the weight.
    bool IsFading() const { return fading; }

private:
    friend class Animation;
    /// x wrapped into [0, m), for m > 0.
    static float PositiveMod(float x, float m);
    const Animation& owner;
    const AnimationClip* clip;
    std::string name;

    // Cross-fade: the weight moves linearly from fadeFrom to fadeTo over fadeLength seconds of the
    // Animation's clock; a fade to 0 that was started by a cross-fade stops the state when it lands.
    bool fading = false;
    bool stopWhenFaded = false;
    float fadeFrom = 0.0f;
    float fadeTo = 0.0f;
    float fadeLength = 0.0f;
    float fadeElapsed = 0.0f;
    bool badSpeedReported = false;
};

}  // namespace anim
