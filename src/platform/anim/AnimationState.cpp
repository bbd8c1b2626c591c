/*
 * Converts between a state's raw `time`, its fraction of the clip and the pose time to draw, with
 * the wrap mode taken from the state, then the owner, then Once.
 */
#include "platform/anim/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"

namespace anim {

float AnimationState::PositiveMod(float x, float m) {
    // `fmod` keeps the sign of x, so -0.5 with m = 2 gives -0.5, which is lifted to 1.5.
    float r = std::fmod(x, m);
    if (r < 0.0f) r += m;
    return r >= m ? 0.0f : r;  // -tiny + m rounds up to m
}

AnimationState::AnimationState(const Animation& owner, const AnimationClip* clip, std::string name)
    : owner(owner), clip(clip), name(std::move(name)) {
    // Copied at creation, so changing the state's mode later leaves the clip alone.
    if (clip) wrapMode = clip->wrapMode;
}

float AnimationState::Length() const {
    return clip ? clip->Length() : 0.0f;
}

float AnimationState::NormalizedTime() const {
    const float len = Length();
    return len > 0.0f ? time / len : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) {
    time = t * Length();
}

WrapMode AnimationState::EffectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    return owner.wrapMode != WrapMode::Default ? owner.wrapMode : WrapMode::Once;
}

float AnimationState::SampleTime() const {
    const float len = Length();
    if (len <= 0.0f || !std::isfinite(time)) return 0.0f;
    switch (EffectiveWrapMode()) {
        case WrapMode::Loop:
            return PositiveMod(time, len);
        case WrapMode::PingPong: {
            const float t = PositiveMod(time, 2.0f * len);
            // Length 2 at time 3: t is 3, past the turn, so the pose time is 4 - 3 = 1.
            return t <= len ? t : 2.0f * len - t;
        }
        default:
            return std::clamp(time, 0.0f, len);
    }
}

}  // namespace anim
