#pragma once
// Internal to the physics module: registration of collider and mesh types whose scene-data fields
// are checked as a whole once the document is read (a mesh index is only out of range once both the
// vertices and the indices are known), so that bad data fails the load with a clear message.
#include <memory>
#include <string>
#include <typeindex>

#include "platform/engine/Reflect.h"
#include "platform/physics/FieldProblem.h"

namespace physics::detail {

/// A component type registered under `name`, as engine::RegisterComponent does; null when the name
/// is taken already (the registry keeps the first registration).
template <class T>
engine::TypeInfo* NewComponentType(engine::TypeRegistry& registry, const std::string& name) {
    if (registry.Find(name) != nullptr) return nullptr;
    auto info = std::make_unique<engine::TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->kind = engine::TypeInfo::Kind::Component;
    info->addTo = [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<T>(); };
    info->isInstance = [](const engine::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return &registry.Add(std::move(info));
}

/// A data-asset type registered under `name`, as engine::RegisterAsset does; null when taken.
template <class T>
engine::TypeInfo* NewAssetType(engine::TypeRegistry& registry, const std::string& name) {
    if (registry.Find(name) != nullptr) return nullptr;
    auto info = std::make_unique<engine::TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->kind = engine::TypeInfo::Kind::Asset;
    info->create = []() -> std::unique_ptr<engine::Asset> { return std::make_unique<T>(); };
    info->isInstance = [](const engine::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return &registry.Add(std::move(info));
}

/// Adds field `name` decoded as usual; once the whole document is built, T::Problem() of the object
/// is asked and a problem fails the load, located at the field it names.
template <class T, class F, class C>
void AddCheckedField(engine::TypeInfo& info, const std::string& name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    engine::FieldInfo field;
    field.name = name;
    field.set = [member](engine::Object& object, const nlohmann::json& value, engine::LoadContext& ctx) {
        T* self = dynamic_cast<T*>(&object);
        if (self == nullptr) return ctx.Fail("internal: wrong object for this field");
        if (!engine::FieldCodec<F>::Decode(value, static_cast<C*>(self)->*member, ctx)) return false;
        // One check per field set; the first failing one stops the load, so repeats cost nothing.
        const engine::LoadContext::Location where = ctx.Save();
        ctx.fixups.push_back([self, where](engine::LoadContext& c) {
            const FieldProblem problem = self->Problem();
            if (problem.IsEmpty()) return true;
            c.Restore(where);
            c.field = problem.field;
            return c.Fail(problem.message);
        });
        return true;
    };
    info.fields.push_back(std::move(field));
}

}  // namespace physics::detail
