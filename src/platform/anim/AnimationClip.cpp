#include "platform/anim/AnimationClip.h"

#include <cmath>

#include "platform/anim/AnimCodecs.h"

namespace anim {

float AnimationClip::Length() const {
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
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
    engine::TypeInfo& info = detail::AddAssetType<AnimationClip>(types, "AnimationClip");
    engine::TypeBuilder<AnimationClip>(types, info)
        .Field("length", &AnimationClip::length)
        .Field("wrapMode", &AnimationClip::wrapMode);
    detail::CheckAfterLoad<AnimationClip>(
        info, [](const AnimationClip& c, std::string& field, std::string& why) {
            if (c.length >= 0.0f) return true;
            field = "length";
            why = "a clip's length is 0 or more seconds, got " + std::to_string(c.length);
            return false;
        });
}

}  // namespace anim
