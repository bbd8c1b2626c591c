#pragma once
#include <memory>
#include <string>

#include "platform/anim/AnimTypes.h"
#include "platform/engine/Asset.h"
#include "platform/engine/FieldProblem.h"

namespace anim {

/// One animation clip as far as game state goes: its name, its length and how it wraps. There are no
/// curves: a renderer draws a clip by name at a time inside [0, length]. Owned by the world's resource
/// loader (or by whoever made it in code).
///
/// Scene data: {"kind": "asset", "type": "AnimationClip", "length": 0.8, "wrapMode": "Once"}; the
/// clip's name is its file name ("Shoot" for "Anims/Soldier/Shoot.json"). `wrapMode` is a name
/// (Default, Once, Loop, PingPong, ClampForever) or its number; a negative length is refused.
class AnimationClip : public engine::Asset {
public:
    /// Seconds at speed 1; 0 or more (0 is a single pose). A negative value set in code counts as 0.
    float length = 0.0f;
    /// The wrap mode states of this clip start with; Default defers to the playing Animation.
    WrapMode wrapMode = WrapMode::Default;

    /// `length` made safe: never negative, never NaN.
    float Length() const;

    /// A clip made in code (tests, generated content).
    static std::unique_ptr<AnimationClip> Make(std::string name, float length,
                                               WrapMode mode = WrapMode::Default);

    /// Registers the asset type "AnimationClip".
    static void Register(engine::TypeRegistry& types);
    /// Empty when the clip's values are sound; otherwise the field at fault and why.
    engine::FieldProblem Problem() const;
};

}  // namespace anim
