/*
 * Looks up patrol waypoints by zero-based index or by object. PositionAt relies on At, so a bad
 * index and an empty entry both end as no position.
 */
#include "platform/kit/WaypointRoute.h"

#include "platform/engine/Reflect.h"

namespace kit {

engine::GameObject* WaypointRoute::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return waypoints[std::size_t(index)].Get();
}

// A waypoint listed twice yields its first index. The -1 for a miss can be passed to At, which
// returns null.
int WaypointRoute::IndexOf(const engine::GameObject* waypoint) const {
    if (!waypoint) return -1;
    for (int i = 0; i < Count(); ++i)
        if (waypoints[std::size_t(i)].Get() == waypoint) return i;
    return -1;
}

std::optional<math::Vector3> WaypointRoute::PositionAt(int index) const {
    if (const engine::GameObject* w = At(index)) return w->transform().Position();
    return std::nullopt;
}

void WaypointRoute::CollectChildren() {
    // A list given by scene data wins, and a second call adds no duplicates.
    if (!waypoints.empty()) return;
    const engine::Transform& t = transform();
    for (int i = 0; i < t.ChildCount(); ++i) waypoints.emplace_back(&t.GetChild(i)->gameObject());
}

void WaypointRoute::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<WaypointRoute>(types, "WaypointRoute")
        .Field("waypoints", &WaypointRoute::waypoints);
}

}  // namespace kit
