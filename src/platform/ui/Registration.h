#pragma once
// Internal to the ui module: registration of widget types whose scene-data values are checked once
// the whole document is read (a slider's value is only out of range once both ends are known), so
// that bad data fails the load with one message naming the field.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/engine/Reflect.h"

namespace ui::detail {

/// What is wrong with a widget's scene-data values: the field at fault and why. Empty when fine.
struct Problem {
    std::string field;
    std::string message;
    bool IsEmpty() const { return message.empty(); }
};

/// A component type registered under `name`, as engine::RegisterComponent does; nullptr when the
/// name is taken already (so registering the module twice adds nothing twice).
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

/// Adds field `name`, decoded as the engine decodes fields of its type. With `check`, the object's
/// values are checked once the document is built and a problem fails the load, located at the field
/// it names (one check per field set; the first failing one stops the load).
template <class T, class F, class C>
void AddField(engine::TypeInfo& info, const std::string& name, F C::*member,
              Problem (T::*check)() const = nullptr) {
    static_assert(std::is_base_of_v<C, T>);
    engine::FieldInfo field;
    field.name = name;
    field.set = [member, check](engine::Object& object, const nlohmann::json& value,
                                engine::LoadContext& ctx) {
        T* self = dynamic_cast<T*>(&object);
        if (self == nullptr) return ctx.Fail("internal: wrong object for this field");
        if (!engine::FieldCodec<F>::Decode(value, static_cast<C*>(self)->*member, ctx)) return false;
        if (check != nullptr) {
            const engine::LoadContext::Location where = ctx.Save();
            ctx.fixups.push_back([self, check, where](engine::LoadContext& c) {
                const Problem problem = (self->*check)();
                if (problem.IsEmpty()) return true;
                c.Restore(where);
                c.field = problem.field;
                return c.Fail(problem.message);
            });
        }
        return true;
    };
    info.fields.push_back(std::move(field));
}

/// A number for a message: up to six significant digits ("1.5", "-0.25").
std::string NumberText(float v);

}  // namespace ui::detail
