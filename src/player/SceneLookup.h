#pragma once
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace player {

/// Name of the scene object that carries the view: the main camera.
inline constexpr const char* k_mainCameraName = "Main Camera";

/// The object named `name` in the running scene (then among the survivors) that is active or about to
/// be: while a scene is being woken, objects later in the scene are not active in the hierarchy yet,
/// so a lookup made from a waking component would miss them. Beside the engine's own Find this also
/// accepts an object whose own active flag and every ancestor's are set. nullptr when none.
engine::GameObject* FindSceneObject(engine::World& world, const std::string& name);

/// The main camera: the object named "Main Camera", or nullptr when the scene has none.
engine::GameObject* FindMainCamera(engine::World& world);

}  // namespace player
