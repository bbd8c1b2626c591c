#pragma once
// Internal to the navigation module: registration of component types whose scene-data values are
// checked once the document is built, so that a bad value fails the load naming its field.
#include <memory>
#include <string>
#include <typeindex>

#include "platform/engine/Reflect.h"
#include "platform/nav/FieldProblem.h"

namespace nav::detail {

/// A component type registered under `name`, as engine::RegisterComponent does; null when the name is
/// taken already (the registry keeps the first registration).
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

/// Adds field `name`, decoded as usual; once the whole document is built, T::Problem() of the object
/// is asked and a problem fails the load, located at the field it names.
template <class T, class F>
void AddCheckedField(engine::TypeInfo& info, const std::string& name, F T::*member) {
    engine::FieldInfo field;
    field.name = name;
    field.set = [member](engine::Object& object, const nlohmann::json& value, engine::LoadContext& ctx) {
        T* self = dynamic_cast<T*>(&object);
        if (self == nullptr) return ctx.Fail("internal: wrong object for this field");
        if (!engine::FieldCodec<F>::Decode(value, self->*member, ctx)) return false;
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

}  // namespace nav::detail
