#include "app/DemoSpawner.h"

#include <cstdio>

#include "platform/engine/Reflect.h"

namespace app {

void DemoSpawner::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<DemoSpawner>(types, "DemoSpawner")
        .Field("prefab", &DemoSpawner::prefab)
        .Field("interval", &DemoSpawner::interval)
        .Field("radius", &DemoSpawner::radius)
        .Field("maxCount", &DemoSpawner::maxCount);
}

void DemoSpawner::Start() {
    if (prefab) StartCoroutine(SpawnCo());
}

engine::Co DemoSpawner::SpawnCo() {
    while (true) {
        co_await engine::WaitSeconds(interval);
        const math::Vector3 at =
            transform().Position() +
            math::Vector3{world().random.Range(-radius, radius), 0.0f, world().random.Range(-radius, radius)};
        engine::GameObject* copy = world().Instantiate(prefab, at, math::kIdentity);
        if (!copy) co_return;
        copy->SetName(prefab->Name() + " " + std::to_string(++spawned));
        live.emplace_back(copy);
        char where[64];
        std::snprintf(where, sizeof where, "(%.1f, %.1f)", at.x, at.z);
        world().log.Line(gameObject().Name() + " placed " + copy->Name() + " at " + where);
        std::erase_if(live, [](const engine::Ref<engine::GameObject>& r) { return r.IsEmpty(); });
        if (int(live.size()) > maxCount) {
            world().log.Line(gameObject().Name() + " removed " + live.front()->Name());
            world().Destroy(live.front().Get());
            live.erase(live.begin());
        }
    }
}

}  // namespace app
