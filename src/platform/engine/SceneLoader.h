#pragma once
// Scene data: JSON scenes, templates and data assets.
//
// A scene file:    {"kind": "scene", "objects": [ <object>, ... ]}
// A template file: {"kind": "template", "object": <object>}
// A data asset:    {"kind": "asset", "type": "Weapon", "<field>": <value>, ...}
// An object:       {"name": "Cube", "active": true, "layer": 0,
//                   "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//                   "components": [{"type": "Spinner", "enabled": true, "<field>": <value>, ...}],
//                   "children": [ <object>, ... ]}
// A template copy: {"template": "templates/Soldier", "name": ..., "active": ..., "position": ...,
//                   "overrides": {"AI.factionNum": 2, "Body/Head:HitZone.multiplier": 3},
//                   "components": [...], "children": [...]}
// Object references are paths: "/Root/Child" from the scene's roots, "Child/Grandchild" from the
// root of the template copy they are written in. Templates may only use relative paths. A component
// reference may be {"path": ..., "type": "ArmoredZone"} (no other keys) to pick a component of that
// type or one derived from it.
// A method binding (click lists): {"target": path, "method": "PlayBtn_OnClick", "type"?: name,
//                   "arg"?: value}; "type" names the component's type or a base of it.
// An override replaces the template's value of that field outright, references and lists included.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Result.h"

namespace engine {

class Asset;
class GameObject;
class Scene;
class Template;
class World;

namespace scene_loader {

/// Nesting limit for objects (children and template copies): deeper data is refused as malformed.
inline constexpr int kMaxDepth = 64;

/// Reads and parses a JSON file; on failure the message names the file and the reason.
Result<nlohmann::json> ReadJsonFile(const std::string& file);
/// Parses the text of a JSON file as ReadJsonFile does (a NUL byte anywhere is refused); `file`
/// names it in the message.
Result<nlohmann::json> ParseJsonText(const std::string& text, const std::string& file);

/// Builds every object of a scene document into `scene` (which is not live, so nothing is woken).
/// On failure the message names file, object path and field, and the caller discards what was built.
Result<void> BuildScene(World& world, Scene& scene, const nlohmann::json& data, const std::string& file);

/// Builds one copy of `tpl` in `scene` under `parent` without waking it and without adding it to the
/// scene's roots; the copy's root, or why it cannot be built (and nothing is left behind).
Result<GameObject*> BuildTemplateInstance(World& world, const Template& tpl, Scene* scene,
                                          GameObject* parent);

/// Builds an asset from a parsed JSON file of kind "asset" or "template".
Result<std::unique_ptr<Asset>> LoadJsonAsset(World& world, const nlohmann::json& data,
                                             const std::string& file);

/// Registers the ".json" loader with the world's resources. Called by the World constructor.
void RegisterJsonLoader(World& world);

}  // namespace scene_loader
}  // namespace engine
