#include "app/DemoWalker.h"

#include "platform/engine/Reflect.h"

namespace app {

void DemoWalker::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<DemoWalker>(types, "DemoWalker")
        .Field("waypoints", &DemoWalker::waypoints)
        .Field("speed", &DemoWalker::speed)
        .Field("pause", &DemoWalker::pause);
}

void DemoWalker::Start() {
    if (!waypoints.empty()) StartCoroutine(WalkCo());
}

engine::Co DemoWalker::WalkCo() {
    std::size_t next = 0;
    while (true) {
        engine::GameObject* target = waypoints[next].Get();
        if (!target) {
            world().log.Error(gameObject().Path() + ": waypoint " + std::to_string(next) + " is gone");
            co_return;
        }
        while (math::Distance(transform().Position(), target->transform().Position()) > 1e-3f) {
            transform().SetPosition(math::MoveTowards(transform().Position(), target->transform().Position(),
                                                      speed * world().time.DeltaTime()));
            co_await engine::NextFrame();
        }
        ++arrivals;
        char when[32];
        std::snprintf(when, sizeof when, "%.2f", world().time.TimeSinceLevelLoad());
        world().log.Line("[" + std::string(when) + " s] " + gameObject().Name() + " reached " +
                         target->Name());
        co_await engine::WaitSeconds(pause);
        next = (next + 1) % waypoints.size();
    }
}

}  // namespace app
