/*
 * Gives a clip its validity check, its factory and its type registration: `Problem()` names a bad
 * length for error reports, while `Length()` hands playback a finite number of 0 or more whatever
 * the field holds.
 */
#include "platform/anim/AnimationClip.h"

#include <cmath>

#include "platform/anim/AnimCodecs.h"

namespace anim {

float AnimationClip::Length() const {
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
}

engine::FieldProblem AnimationClip::Problem() const {
    // NaN fails this comparison too, so it is reported along with negative lengths.
    if (length >= 0.0f) return {};
    return {"length", "a clip's length is 0 or more seconds, got " + std::to_string(length)};
}

std::unique_ptr<AnimationClip> AnimationClip::Make(std::string name, float length, WrapMode mode) {
    auto c = std::make_unique<AnimationClip>();
    c->SetName(std::move(name));
    c->length = length;
    c->wrapMode = mode;
    return c;
}

void AnimationClip::Register(engine::TypeRegistry& types) {
    if (types.Find("AnimationClip")) return;
    engine::TypeInfo* info = engine::NewAssetType<AnimationClip>(types, "AnimationClip");
    engine::AddCheckedField<AnimationClip>(*info, "length", &AnimationClip::length);
    engine::AddCheckedField<AnimationClip>(*info, "wrapMode", &AnimationClip::wrapMode);
}

}  // namespace anim
