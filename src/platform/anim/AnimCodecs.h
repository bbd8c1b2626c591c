#pragma once
// Scene-data reading for the animation types: wrap and update modes by name, the parts of an
// animator graph, and a check that runs once an asset's fields are all read. Every file of this
// module that registers a field of these types includes this header (the codecs are explicit
// specializations and must be seen before use).

#include <functional>
#include <memory>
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

namespace anim::detail {

/// Adds asset type T under `name` and hands back its record, so that fields with a check can be
/// added. The caller checks first that the name is not registered yet.
template <class T>
engine::TypeInfo& AddAssetType(engine::TypeRegistry& registry, const std::string& name) {
    return registry.Add(engine::detail::AssetInfo<T>(name));
}

/// Makes loading an asset of `info`'s type run `check` once its fields are read: a false result fails
/// the load with the field and reason the check gives. Register every field first. (The loader has no
/// after-load step, so the check rides on the reference fix-ups, which run after all fields; a file
/// that sets no field at all is not checked, and code that uses the asset copes with that.)
template <class T>
void CheckAfterLoad(engine::TypeInfo& info,
                    std::function<bool(const T&, std::string& field, std::string& why)> check) {
    for (engine::FieldInfo& f : info.fields) {
        auto inner = f.set;
        f.set = [inner, check](engine::Object& obj, const nlohmann::json& j, engine::LoadContext& ctx) {
            if (!inner(obj, j, ctx)) return false;
            const T* asset = dynamic_cast<const T*>(&obj);
            if (!asset) return true;
            // One check per field read; all but the first see the same finished asset and agree.
            ctx.fixups.push_back([asset, check](engine::LoadContext& c) {
                std::string field, why;
                if (check(*asset, field, why)) return true;
                c.field = field;
                return c.Fail(why);
            });
            return true;
        };
    }
}

}  // namespace anim::detail
