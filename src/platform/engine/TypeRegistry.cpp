/*
 * Stores type descriptions and answers lookups by name or C++ type. The registry owns the
 * descriptions and both maps only point at them; member lookups climb the base links.
 */
#include "platform/engine/TypeRegistry.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    // Starts at the most derived type, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    // The rejected description is freed on return, so callers must go on with the returned
    // reference.
    if (auto it = byName.find(info->name); it != byName.end()) return *it->second;
    TypeInfo& ref = *info;
    byName[ref.name] = &ref;
    byType[ref.type] = &ref;
    // Only the owning pointer moves; the description stays in place, so the mapped pointers remain
    // valid.
    types.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : byName) out.push_back(name);
    return out;
}

}  // namespace engine
