#pragma once
// Scene-data reading for the animation types: wrap and update modes by name and the parts of an
// animator graph. Every file of this module that registers a field of these types includes this
// header (the codecs are explicit specializations and must be seen before use).

#include <string>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Reflect.h"

namespace engine {

/// A wrap mode as its name ("Loop") or its number.
template <>
struct FieldCodec<anim::WrapMode> {
    static bool Decode(const nlohmann::json& j, anim::WrapMode& out, LoadContext& ctx);
};
/// An update mode as its name ("UnscaledTime") or its number.
template <>
struct FieldCodec<anim::AnimatorUpdateMode> {
    static bool Decode(const nlohmann::json& j, anim::AnimatorUpdateMode& out, LoadContext& ctx);
};
/// "Bool" or "Trigger".
template <>
struct FieldCodec<anim::ParameterType> {
    static bool Decode(const nlohmann::json& j, anim::ParameterType& out, LoadContext& ctx);
};
template <>
struct FieldCodec<anim::AnimatorParameter> {
    static bool Decode(const nlohmann::json& j, anim::AnimatorParameter& out, LoadContext& ctx);
};
template <>
struct FieldCodec<anim::AnimatorStateDef> {
    static bool Decode(const nlohmann::json& j, anim::AnimatorStateDef& out, LoadContext& ctx);
};
template <>
struct FieldCodec<anim::AnimatorCondition> {
    static bool Decode(const nlohmann::json& j, anim::AnimatorCondition& out, LoadContext& ctx);
};
template <>
struct FieldCodec<anim::AnimatorTransition> {
    static bool Decode(const nlohmann::json& j, anim::AnimatorTransition& out, LoadContext& ctx);
};

}  // namespace engine
