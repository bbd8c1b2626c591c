/*
 * Looks up scene objects by name, asking the engine first and then searching the objects that are
 * still waiting to wake.
 */
#include "player/SceneLookup.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace player {

namespace {
bool ActiveChain(const engine::GameObject& go) {
    for (const engine::Transform* t = &go.transform(); t; t = t->Parent())
        if (!t->gameObject().ActiveSelf()) return false;
    return true;
}
}  // namespace

engine::GameObject* FindSceneObject(engine::World& world, const std::string& name) {
    if (engine::GameObject* found = world.Find(name)) return found;
    engine::GameObject* waking = nullptr;
    world.ForEachObject(
        [&](engine::GameObject& go) {
            // The first match in the engine's order wins; objects about to be destroyed, or
            // without a scene, are passed over.
            if (!waking && go.Name() == name && !go.IsPendingDestroy() && go.GetScene() && ActiveChain(go))
                waking = &go;
        },
        true);
    return waking;
}

engine::GameObject* FindMainCamera(engine::World& world) {
    return FindSceneObject(world, k_mainCameraName);
}

}  // namespace player
