#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace engine {

/// The rule of the long-lived managers that come with every scene's data: when the static instance is
/// empty the first one becomes it; a later one (another object) destroys its own scene object; either
/// way the object is then marked to survive scene changes. Called from the manager's `Awake`.
///
/// `instance` is a `Ref`, so it empties itself when the manager (or the whole world) goes.
/// `immediately` destroys the newcomer's object at once instead of at the end of the frame. Returns
/// true when `self` is (now) the instance.
template <class T>
bool ClaimSingleton(Ref<T>& instance, T& self, bool immediately = false) {
    World& world = self.world();
    GameObject& go = self.gameObject();
    const bool isInstance = instance.IsEmpty() || instance.Get() == &self;
    if (instance.IsEmpty()) instance = Ref<T>(&self);
    if (!isInstance && &instance->gameObject() == &go) {
        // A second manager of the same kind on the instance's own object: only the extra one goes.
        world.Destroy(&self);
        return false;
    }
    if (!isInstance) {
        if (immediately) {
            world.DestroyImmediate(&go);
            return false;
        }
        world.Destroy(&go);
    }
    world.DontDestroyOnLoad(&go);
    return isInstance;
}

/// The manager's instance (`T::Instance()`), or null after logging `missing` as one error line: the
/// "manager missing, say so and go on" of every caller that can do without it.
template <class T>
T* InstanceOrLog(World& world, const std::string& missing) {
    T* instance = T::Instance();
    if (!instance) world.log.Error(missing);
    return instance;
}

}  // namespace engine
