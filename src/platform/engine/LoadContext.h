#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Asset;
class GameObject;
class Scene;
class World;

/// State of one scene-data load: where in the data the loader is (for messages), what absolute and
/// relative object paths resolve against, and the reference fix-ups that run once every object of the
/// document exists.
struct MethodInfo;
class Component;

struct LoadContext {
    World& world;
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    /// Scene whose root objects absolute paths ("/A/B") start from; nullptr in an asset file.
    Scene* scene = nullptr;
    /// Root of the template copy being built: relative paths ("Body/Head") start from it.
    GameObject* localRoot = nullptr;
    /// True while a template's own data is read: templates may only refer inside themselves.
    bool inTemplate = false;
    /// Run in order after the document is built; each returns false after calling `Fail`.
    std::vector<std::function<bool(LoadContext&)>> fixups;
    /// Hands the fix-ups added since index `from` to field `field` of `target`, and cancels the ones
    /// an earlier value of the same field left: a template copy's override replaces what the template
    /// said, references and click lists included, so the template's fix-ups (which may point into a
    /// list the override has since resized) must never run.
    void ClaimFixups(const void* target, const std::string& field, std::size_t from);
    /// The first problem found, with its location.
    std::string error;
    /// Per field of an object: the flag that keeps its current fix-ups alive (see `ClaimFixups`).
    std::map<std::pair<const void*, std::string>, std::shared_ptr<bool>> fieldFixups;

    explicit LoadContext(World& w) : world(w) {}

    /// "file: object /A/B, component X, field y".
    std::string Where() const;
    /// Records `what` at the current location (only the first problem is kept) and returns false.
    bool Fail(const std::string& what);
    /// The object at `path`: absolute from the scene's roots (then the survivors), relative from
    /// `localRoot`, "." for `localRoot` itself. Sets an error and returns nullptr when there is none.
    GameObject* Resolve(const std::string& path);
    /// The asset at resource `path`, or nullptr with an error.
    Asset* LoadAsset(const std::string& path);
    /// The target of a method binding: on the object at `path`, the first component (of `typeName` or
    /// a type derived from it, when given) with a bindable method `methodName`. False with an error
    /// when there is none.
    bool ResolveBinding(const std::string& path, const std::string& typeName, const std::string& methodName,
                        Component*& component, const MethodInfo*& method);

    /// Saves and restores the location around a nested step.
    struct Location {
        std::string file, objectPath, component, field;
        GameObject* localRoot;
        bool inTemplate;
    };
    Location Save() const { return {file, objectPath, component, field, localRoot, inTemplate}; }
    void Restore(const Location& l) {
        file = l.file;
        objectPath = l.objectPath;
        component = l.component;
        field = l.field;
        localRoot = l.localRoot;
        inTemplate = l.inTemplate;
    }
};

/// Short description of a JSON value's kind for messages ("a string", "the number 3").
std::string DescribeJson(const nlohmann::json& value);
/// The value as JSON text for a message; never throws (bytes that are not UTF-8 are replaced).
std::string DumpForMessage(const nlohmann::json& value);

}  // namespace engine
