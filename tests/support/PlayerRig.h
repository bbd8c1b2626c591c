#pragma once
// The player rig as the game ships it, for tests and benchmarks: content/templates/Player.json, less
// the components whose types the world has not registered (a kit test has no renderer, so no
// HeldModel; no player module, so no CameraControl), with the caller's changes written as a level
// writes them on a template copy: {"FPS Player:InputLocks.readKeyboard": false,
// "FPS Player/Weapons/Pistol:GunComponent.damage": 25}. Only the engine is needed, so a kit test that
// uses the rig links nothing it did not link before; no test framework either, so benchmarks share it.
// The rig's sounds load from the content folder: point the world's resources at it.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Result.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Template.h"
#include "platform/engine/World.h"

namespace testsupport {

namespace detail {

inline void DropUnregistered(const engine::World& world, nlohmann::json& object) {
    if (object.contains("components")) {
        nlohmann::json kept = nlohmann::json::array();
        for (auto& c : object["components"])
            if (world.types.Find(c.value("type", std::string())) != nullptr) kept.push_back(std::move(c));
        object["components"] = std::move(kept);
    }
    if (object.contains("children"))
        for (auto& child : object["children"]) DropUnregistered(world, child);
}

/// The object at `path` ("A/B") below `object`, or nullptr.
inline nlohmann::json* ChildAt(nlohmann::json& object, const std::string& path) {
    nlohmann::json* at = &object;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        nlohmann::json* next = nullptr;
        if (at->contains("children"))
            for (auto& child : (*at)["children"])
                if (child.value("name", std::string()) == name) next = &child;
        if (!next) return nullptr;
        at = next;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return at;
}

/// Writes one "[Child/Path:]Type.field": value change into the template's data, or says why the rig
/// has no such place.
inline engine::Result<void> ApplyOverride(nlohmann::json& root, const std::string& key,
                                          const nlohmann::json& value) {
    using Result = engine::Result<void>;
    const std::size_t colon = key.rfind(':');
    const std::string path = colon == std::string::npos ? std::string() : key.substr(0, colon);
    const std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos)
        return Result::Fail("player rig override \"" + key + "\" is not \"[Child/Path:]Type.field\"");
    nlohmann::json* object = ChildAt(root, path);
    if (!object)
        return Result::Fail("player rig override \"" + key + "\": no object \"" + path + "\" in the rig");
    const std::string type = rest.substr(0, dot);
    if (object->contains("components"))
        for (auto& c : (*object)["components"])
            if (c.value("type", std::string()) == type) {
                c[rest.substr(dot + 1)] = value;
                return {};
            }
    return Result::Fail("player rig override \"" + key + "\": no " + type + " on \"" + path +
                        "\" (is its module registered in this world?)");
}

}  // namespace detail

/// The override key of a field of one of the rig's guns ("Pistol", "SMG", "Shotgun", "AssaultRifle",
/// "SniperRifle"): "FPS Player/Weapons/Pistol:GunComponent.damage".
inline std::string GunField(const std::string& gun, const std::string& field) {
    return "FPS Player/Weapons/" + gun + ":GunComponent." + field;
}

/// The resource path the rig with these overrides is kept under.
inline std::string PlayerRigPath(const nlohmann::json& overrides) {
    return "test-rig/Player" + (overrides.empty() ? std::string() : " " + overrides.dump());
}

/// The shipped player template with `overrides` applied, kept in `world`'s resources (one resource
/// per set of overrides, under PlayerRigPath) so that scene data can name it as "template"; or why it
/// cannot be made (the file does not read, or an override names what the rig does not have).
inline engine::Result<const engine::Template*> PlayerRigTemplate(
    engine::World& world, const nlohmann::json& overrides = nlohmann::json::object()) {
    using Result = engine::Result<const engine::Template*>;
    const std::string file = std::string(MFPS_SOURCE_DIR) + "/content/templates/Player.json";
    auto read = engine::scene_loader::ReadJsonFile(file);
    if (!read) return Result::Fail(read.Error());
    if (!read.Value().contains("object")) return Result::Fail(file + ": no \"object\"");
    nlohmann::json object = read.Value()["object"];
    detail::DropUnregistered(world, object);
    for (const auto& [key, value] : overrides.items())
        if (auto applied = detail::ApplyOverride(object, key, value); !applied)
            return Result::Fail(applied.Error());
    auto tpl = std::make_unique<engine::Template>();
    tpl->SetData(std::move(object), file);
    // Adding replaces nothing: a second call with the same overrides gets the first copy back.
    return static_cast<const engine::Template*>(
        world.resources.Add(PlayerRigPath(overrides), std::move(tpl)));
}

/// A copy of the rig for a scene's "objects" list, named "Player" and at the scene's origin as the
/// levels place it. Scene data may add "overrides" to it as a level would.
inline engine::Result<nlohmann::json> PlayerRigObject(
    engine::World& world, const nlohmann::json& overrides = nlohmann::json::object()) {
    auto tpl = PlayerRigTemplate(world, overrides);
    if (!tpl) return engine::Result<nlohmann::json>::Fail(tpl.Error());
    return nlohmann::json{
        {"template", PlayerRigPath(overrides)}, {"name", "Player"}, {"position", {0, 0, 0}}};
}

}  // namespace testsupport
