#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Asset;
class Component;
class GameObject;
class Object;
struct LoadContext;

/// The constant argument a bound method receives (button handlers and the like).
struct BoundArg {
    enum class Kind { None, Int, Float, Bool, String, Asset };
    Kind kind = Kind::None;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;
    Asset* asset = nullptr;
};

/// A field that scene data may set. `set` decodes one JSON value into the object, reporting a problem
/// through the context; references are resolved later through the context's fix-ups.
struct FieldInfo {
    std::string name;
    std::string typeLabel;  // for messages: "int", "float", "reference to AI", ...
    std::function<bool(Object&, const nlohmann::json&, LoadContext&)> set;
};

/// A method that scene data may bind to (with at most one constant argument).
struct MethodInfo {
    std::string name;
    BoundArg::Kind arg = BoundArg::Kind::None;
    std::string assetType;  // for Kind::Asset: the registered asset type expected (as known when registered)
    std::function<void(Object&, const BoundArg&)> invoke;
    /// For Kind::Asset: the C++ type the method takes, and a test that an asset is one. Checked when
    /// the binding is loaded, so the asset type may be registered before or after the method.
    std::type_index assetTypeId = std::type_index(typeid(void));
    std::function<bool(const Asset&)> acceptsAsset;
};

/// Everything the scene loader knows of one registered type.
struct TypeInfo {
    enum class Kind { Component, Asset };
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    Kind kind = Kind::Component;
    const TypeInfo* base = nullptr;
    std::function<Component*(GameObject&)> addTo;    // components: adds a fresh instance
    std::function<std::unique_ptr<Asset>()> create;  // assets: a fresh instance with defaults
    std::function<bool(const Object&)> isInstance;   // true for this type or a derived one
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    /// The field or method by name, searching base types too; nullptr when absent.
    const FieldInfo* FindField(const std::string& fieldName) const;
    const MethodInfo* FindMethod(const std::string& methodName) const;
    /// True when this type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
};

/// The registered component and asset types of one world. Filled by one explicit call per module
/// (`RegisterEngineTypes`, ...) from the application and the test fixture.
class TypeRegistry {
public:
    /// Adds a type; a second registration of the same name replaces nothing and returns the first.
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    /// Every registered name, sorted (for messages and `--help` output).
    std::vector<std::string> Names() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*> byName;
    std::map<std::type_index, TypeInfo*> byType;
};

}  // namespace engine
