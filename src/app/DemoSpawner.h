#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace app {

/// Demo scene piece: every `interval` game seconds places a copy of `prefab` at a random spot within
/// `radius` metres, up to `maxCount` copies, then removes the oldest; logs what it does.
class DemoSpawner : public engine::Component {
public:
    const engine::Template* prefab = nullptr;
    float interval = 1.0f;  // game seconds
    float radius = 4.0f;    // metres
    int maxCount = 3;
    int spawned = 0;

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    engine::Co SpawnCo();
    std::vector<engine::Ref<engine::GameObject>> live;
};

}  // namespace app
