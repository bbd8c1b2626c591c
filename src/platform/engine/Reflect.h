#pragma once
// Registration of scene-settable fields and bindable methods. Each component or asset type registers
// itself in one place next to the type:
//
//   void LevelLoader::Register(engine::TypeRegistry& r) {
//       engine::RegisterComponent<LevelLoader>(r, "LevelLoader")
//           .Field("totalLevels", &LevelLoader::totalLevels)
//           .Field("firstLevelIndex", &LevelLoader::firstLevelIndex);
//   }
//
// Supported field types: bool, integers, float, double, std::string, enums (as integers), Vector2/3/4,
// Quaternion (Euler degrees), Ref<GameObject>, Ref<SomeComponent>, pointers to assets, ActionList
// (method bindings), and std::vector of any of these.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldProblem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LoadContext.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

template <class F, class Enable = void>
struct FieldCodec;  // unsupported field types fail to compile here

template <>
struct FieldCodec<bool> {
    static std::string Label() { return "true or false"; }
    static bool Decode(const nlohmann::json& j, bool& out, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + DescribeJson(j));
        out = j.get<bool>();
        return true;
    }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static std::string Label() { return "a whole number"; }
    static bool Decode(const nlohmann::json& j, I& out, LoadContext& ctx) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<I>::max()))
                return ctx.Fail("number " + j.dump() + " is too large");
            out = I(v);
            return true;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if constexpr (std::is_signed_v<I>) {
                if (v < std::int64_t(std::numeric_limits<I>::min()) ||
                    v > std::int64_t(std::numeric_limits<I>::max()))
                    return ctx.Fail("number " + j.dump() + " is out of range");
            } else if (v < 0) {
                return ctx.Fail("expected a number of at least 0, got " + j.dump());
            }
            out = I(v);
            return true;
        }
        return ctx.Fail("expected a whole number, got " + DescribeJson(j));
    }
};

template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_floating_point_v<R>>> {
    static std::string Label() { return "a number"; }
    static bool Decode(const nlohmann::json& j, R& out, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Fail("expected a number, got " + DescribeJson(j));
        const double v = j.get<double>();
        // A double beyond the range of a float has no float value (the conversion is undefined).
        if (std::isfinite(v) && std::fabs(v) > double(std::numeric_limits<R>::max()))
            return ctx.Fail("number " + DumpForMessage(j) + " is out of range");
        out = R(v);
        return true;
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Label() { return "a whole number"; }
    static bool Decode(const nlohmann::json& j, E& out, LoadContext& ctx) {
        std::underlying_type_t<E> v{};
        if (!FieldCodec<std::underlying_type_t<E>>::Decode(j, v, ctx)) return false;
        out = E(v);
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string Label() { return "a string"; }
    static bool Decode(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a string, got " + DescribeJson(j));
        out = j.get<std::string>();
        return true;
    }
};

namespace detail {
bool DecodeFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx);
bool DecodeColor(const nlohmann::json& j, math::Vector4& out, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<math::Vector2> {
    static bool Decode(const nlohmann::json& j, math::Vector2& out, LoadContext& ctx) {
        return detail::DecodeFloats(j, &out.x, 2, ctx);
    }
};
template <>
struct FieldCodec<math::Vector3> {
    static bool Decode(const nlohmann::json& j, math::Vector3& out, LoadContext& ctx) {
        return detail::DecodeFloats(j, &out.x, 3, ctx);
    }
};
/// Vector4 doubles as a colour: [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<math::Vector4> {
    static bool Decode(const nlohmann::json& j, math::Vector4& out, LoadContext& ctx) {
        return detail::DecodeColor(j, out, ctx);
    }
};
/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<math::Quaternion> {
    static bool Decode(const nlohmann::json& j, math::Quaternion& out, LoadContext& ctx) {
        math::Vector3 e{};
        if (!detail::DecodeFloats(j, &e.x, 3, ctx)) return false;
        out = math::Euler(e);
        return true;
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static bool Decode(const nlohmann::json& j, std::vector<E>& out, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list, got " + DescribeJson(j));
        // Sized first: reference fix-ups keep pointers to the elements.
        out.clear();
        out.resize(j.size());
        const std::string fieldName = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.field = fieldName + "[" + std::to_string(i) + "]";
            if (!FieldCodec<E>::Decode(j[i], out[i], ctx)) return false;
        }
        ctx.field = fieldName;
        return true;
    }
};

/// A reference to another object: its path, or null for none. For a component reference the object
/// at the path must carry a component of the field's type; {"path": ..., "type": ...} picks a
/// registered type (the field's type or one derived from it).
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Decode(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        out.Reset();
        if (j.is_null()) return true;
        std::string path, typeName;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
            for (const auto& [key, value] : j.items())
                if (key != "path" && key != "type")
                    return ctx.Fail("unknown key \"" + key + "\" in a reference (it has path and type)");
            path = j["path"].get<std::string>();
            if (j.contains("type")) {
                if (!j["type"].is_string()) return ctx.Fail("\"type\" of a reference must be a type name");
                typeName = j["type"].get<std::string>();
            }
        } else {
            return ctx.Fail("expected an object path (a string) or null, got " + DescribeJson(j));
        }
        if (ctx.inTemplate && !path.empty() && path[0] == '/')
            return ctx.Fail(
                "a template may only refer inside itself: use a path relative to its root, not \"" + path +
                "\"");
        Ref<T>* field = &out;
        const LoadContext::Location where = ctx.Save();
        ctx.fixups.push_back([field, path, typeName, where](LoadContext& c) {
            c.Restore(where);
            GameObject* go = c.Resolve(path);
            if (!go) return false;
            if constexpr (std::is_same_v<T, GameObject>) {
                *field = Ref<T>(go);
                return true;
            } else {
                T* target = nullptr;
                if (!typeName.empty()) {
                    if (!c.world.types.Find(typeName))
                        return c.Fail("unknown component type \"" + typeName + "\"");
                    target = dynamic_cast<T*>(go->GetComponentByType(typeName));
                } else {
                    target = go->GetComponent<T>();
                }
                if (!target) {
                    const TypeInfo* info = c.world.TypeInfoOf<T>();
                    const std::string wanted =
                        !typeName.empty() ? typeName : (info ? info->name : "the wanted type");
                    return c.Fail("object \"" + path + "\" has no component " + wanted);
                }
                *field = Ref<T>(target);
                return true;
            }
        });
        return true;
    }
};

/// A shared asset by resource path ("Data/Weapons/Pistol"), or null for none.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, std::remove_const_t<T>>>> {
    static bool Decode(const nlohmann::json& j, T*& out, LoadContext& ctx) {
        out = nullptr;
        if (j.is_null()) return true;
        if (!j.is_string())
            return ctx.Fail("expected a resource path (a string) or null, got " + DescribeJson(j));
        Asset* a = ctx.LoadAsset(j.get<std::string>());
        if (!a) return false;
        out = dynamic_cast<T*>(a);
        if (!out) {
            const TypeInfo* wanted = ctx.world.TypeInfoOf<std::remove_const_t<T>>();
            return ctx.Fail("asset \"" + j.get<std::string>() + "\" is not a " +
                            (wanted ? wanted->name : std::string("fitting asset")));
        }
        return true;
    }
};

namespace detail {
/// Decodes one method binding {"target": path, "method": name, "type"?: name, "arg"?: value} into `list`.
bool DecodeBinding(const nlohmann::json& j, ActionList& list, LoadContext& ctx);
}  // namespace detail

/// A click list: [{"target": "/Canvas/Menu", "method": "PlayBtn_OnClick"}, ...] calls the method on
/// the target's component that has it ("type" picks the component), with "arg" as its constant argument.
template <>
struct FieldCodec<ActionList> {
    static bool Decode(const nlohmann::json& j, ActionList& out, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list of method bindings, got " + DescribeJson(j));
        out.RemoveAllListeners();
        const std::string fieldName = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.field = fieldName + "[" + std::to_string(i) + "]";
            if (!detail::DecodeBinding(j[i], out, ctx)) return false;
        }
        ctx.field = fieldName;
        return true;
    }
};

namespace detail {
template <class A>
constexpr BoundArg::Kind ArgKindOf() {
    using B = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<B, bool>)
        return BoundArg::Kind::Bool;
    else if constexpr (std::is_integral_v<B>)
        return BoundArg::Kind::Int;
    else if constexpr (std::is_floating_point_v<B>)
        return BoundArg::Kind::Float;
    else if constexpr (std::is_same_v<B, std::string>)
        return BoundArg::Kind::String;
    else if constexpr (std::is_pointer_v<B> &&
                       std::is_base_of_v<Asset, std::remove_cv_t<std::remove_pointer_t<B>>>)
        return BoundArg::Kind::Asset;
    else
        static_assert(sizeof(A) == 0, "bindable methods take int, float, bool, string or an asset pointer");
}
template <class A>
A ArgValue(const BoundArg& a) {
    using B = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<B, bool>)
        return a.boolValue;
    else if constexpr (std::is_integral_v<B>)
        return B(a.intValue);
    else if constexpr (std::is_floating_point_v<B>)
        return B(a.floatValue);
    else if constexpr (std::is_same_v<B, std::string>)
        return a.stringValue;
    else
        return dynamic_cast<B>(a.asset);
}
}  // namespace detail

/// Adds field `name` of type T (declared in T or a base C), decoded by the codec of its type.
template <class T, class F, class C>
void AddField(TypeInfo& info, const std::string& name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.set = [member](Object& obj, const nlohmann::json& j, LoadContext& ctx) {
        T* self = dynamic_cast<T*>(&obj);
        if (!self) return ctx.Fail("internal: wrong object for this field");
        return FieldCodec<F>::Decode(j, static_cast<C*>(self)->*member, ctx);
    };
    info.fields.push_back(std::move(f));
}

/// Fluent registration of one type's fields and methods.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry(registry), info(info) {}

    /// Declares the registered base type whose fields and methods this type inherits.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info.base = registry.Find(std::type_index(typeid(B)));
        return *this;
    }

    template <class F, class C>
    TypeBuilder& Field(const std::string& name, F C::*member) {
        AddField<T>(info, name, member);
        return *this;
    }

    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*method)()) {
        MethodInfo m;
        m.name = name;
        m.arg = BoundArg::Kind::None;
        m.invoke = [method](Object& obj, const BoundArg&) {
            if (T* self = dynamic_cast<T*>(&obj)) (static_cast<C*>(self)->*method)();
        };
        info.methods.push_back(std::move(m));
        return *this;
    }

    template <class C, class A>
    TypeBuilder& Method(const std::string& name, void (C::*method)(A)) {
        MethodInfo m;
        m.name = name;
        m.arg = detail::ArgKindOf<A>();
        if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>) {
            using AssetT = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>;
            const TypeInfo* at = registry.Find(std::type_index(typeid(AssetT)));
            m.assetType = at ? at->name : "";
            m.assetTypeId = std::type_index(typeid(AssetT));
            m.acceptsAsset = [](const Asset& a) { return dynamic_cast<const AssetT*>(&a) != nullptr; };
        }
        m.invoke = [method](Object& obj, const BoundArg& a) {
            if (T* self = dynamic_cast<T*>(&obj)) (static_cast<C*>(self)->*method)(detail::ArgValue<A>(a));
        };
        info.methods.push_back(std::move(m));
        return *this;
    }

private:
    TypeRegistry& registry;
    TypeInfo& info;
};

namespace detail {
template <class T>
std::unique_ptr<TypeInfo> ComponentInfo(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->kind = TypeInfo::Kind::Component;
    info->addTo = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    info->isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return info;
}
template <class T>
std::unique_ptr<TypeInfo> AssetInfo(const std::string& name) {
    static_assert(std::is_base_of_v<Asset, T>);
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->kind = TypeInfo::Kind::Asset;
    info->create = []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); };
    info->isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return info;
}
}  // namespace detail

/// Registers component type T under `name`.
template <class T>
TypeBuilder<T> RegisterComponent(TypeRegistry& registry, const std::string& name) {
    TypeInfo& ref = registry.Add(detail::ComponentInfo<T>(name));
    return TypeBuilder<T>(registry, ref);
}

/// Registers data-asset type T under `name` (loaded from JSON files whose "type" is `name`).
template <class T>
TypeBuilder<T> RegisterAsset(TypeRegistry& registry, const std::string& name) {
    TypeInfo& ref = registry.Add(detail::AssetInfo<T>(name));
    return TypeBuilder<T>(registry, ref);
}

/// Registers component type T under `name` for fields added one by one (AddCheckedField); null when
/// the name is taken already (the registry keeps the first registration).
template <class T>
TypeInfo* NewComponentType(TypeRegistry& registry, const std::string& name) {
    if (registry.Find(name) != nullptr) return nullptr;
    return &registry.Add(detail::ComponentInfo<T>(name));
}

/// As NewComponentType, for a data-asset type.
template <class T>
TypeInfo* NewAssetType(TypeRegistry& registry, const std::string& name) {
    if (registry.Find(name) != nullptr) return nullptr;
    return &registry.Add(detail::AssetInfo<T>(name));
}

/// Adds field `name`, decoded as usual; once the whole document is built, `T::Problem()` (giving a
/// FieldProblem) is asked and a problem fails the load, located at the field it names. For settings
/// that are only right or wrong together (a mesh index against the vertex count, say).
template <class T, class F, class C>
void AddCheckedField(TypeInfo& info, const std::string& name, F C::*member) {
    AddField<T>(info, name, member);
    FieldInfo& field = info.fields.back();
    field.set = [decode = std::move(field.set)](Object& object, const nlohmann::json& value,
                                                LoadContext& ctx) {
        if (!decode(object, value, ctx)) return false;
        const T* self = dynamic_cast<const T*>(&object);  // decode has made sure of the type
        // One check per field set; the first failing one stops the load, so repeats cost nothing.
        const LoadContext::Location where = ctx.Save();
        ctx.fixups.push_back([self, where](LoadContext& c) {
            const FieldProblem problem = self->Problem();
            if (problem.IsEmpty()) return true;
            c.Restore(where);
            c.field = problem.field;
            return c.Fail(problem.message);
        });
        return true;
    };
}

/// As above, for a field of T itself.
template <class F, class C>
void AddCheckedField(TypeInfo& info, const std::string& name, F C::*member) {
    AddCheckedField<C, F, C>(info, name, member);
}

}  // namespace engine
