/*
 * Moves an object round a closed loop of waypoints, starting at a random one. Waking picks the
 * start and launches a coroutine that, once per frame, skips the waypoints already reached, steps
 * towards the current one and turns to face it. The index of the current waypoint is shared
 * between the random start and the coroutine, so the start must be chosen first.
 */
#include "player/FollowWaypoints.h"

#include <string>

#include "platform/engine/Reflect.h"
#include "platform/kit/WaypointRoute.h"

namespace player {

void FollowWaypoints::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<FollowWaypoints>(types, "FollowWaypoints")
        .Field("waypointRoute", &FollowWaypoints::waypointRoute)
        .Field("speed", &FollowWaypoints::speed)
        .Field("rotationSpeed", &FollowWaypoints::rotationSpeed)
        .Field("distanceThreshold", &FollowWaypoints::distanceThreshold)
        .Field("pathIndex", &FollowWaypoints::pathIndex)
        .Method("RandomizeStartingPoint", &FollowWaypoints::RandomizeStartingPoint);
}

void FollowWaypoints::Awake() {
    if (!Route()) return;
    RandomizeStartingPoint();
    StartCoroutine(FollowCo());
}

kit::WaypointRoute* FollowWaypoints::Route() {
    kit::WaypointRoute* route = waypointRoute.Get();
    // A route later in the scene has not woken yet and may still owe its list of children.
    if (route) route->CollectChildren();
    if (route && route->Count() > 0) return route;
    // Several methods ask for the route, so the flag keeps the same error from being logged more
    // than once.
    if (!reportedNoRoute) {
        reportedNoRoute = true;
        world().log.Error(gameObject().Path() + ": FollowWaypoints has " +
                          (route ? "a route without waypoints" : "no route (waypointRoute)") +
                          "; it stays put");
    }
    return nullptr;
}

void FollowWaypoints::RandomizeStartingPoint() {
    const kit::WaypointRoute* route = Route();
    if (!route) return;
    const int count = route->Count();
    // Replaces any pathIndex that scene data gave.
    pathIndex = world().random.Range(0, count);
    if (const auto start = route->PositionAt(pathIndex)) transform().SetPosition(*start);
    // From the last waypoint the object faces the first: with 4 waypoints, index 3 looks at 0.
    if (const auto next = route->PositionAt(pathIndex + 1 < count ? pathIndex + 1 : 0))
        transform().LookAt(*next);
}

engine::Co FollowWaypoints::FollowCo() {
    const kit::WaypointRoute* route = Route();
    if (!route) co_return;
    engine::Ref<engine::GameObject> target = route->At(pathIndex);
    for (;;) {
        // Fetched anew after each suspension, since the route may have gone or changed its length
        // in the meantime.
        route = waypointRoute.Get();
        const int count = route ? route->Count() : 0;
        if (count == 0) co_return;  // the route went away: nothing left to follow

        engine::Transform& self = transform();
        // An empty entry counts as reached. Going once round the whole loop without finding a waypoint
        // farther than the threshold means there is none: stop advancing for this frame.
        for (int advanced = 0;; ++advanced) {
            const engine::GameObject* t = target.Get();
            if (t && math::Distance(self.Position(), t->transform().Position()) > distanceThreshold) break;
            // With 4 waypoints the fourth advance returns to the starting index; if that one is
            // also too near, the search ends instead of looping forever.
            if (advanced == count) {
                if (!reportedDegenerate) {
                    reportedDegenerate = true;
                    world().log.Error(gameObject().Path() +
                                      ": FollowWaypoints: every waypoint of the route lies within " +
                                      std::to_string(distanceThreshold) +
                                      " m of the object; it needs two waypoints farther apart");
                }
                break;
            }
            // An index past the end, for instance after the route became shorter, wraps to 0, and
            // so does a negative one.
            pathIndex = pathIndex + 1 < count && pathIndex + 1 > 0 ? pathIndex + 1 : 0;
            target = route->At(pathIndex);
        }

        if (const engine::GameObject* t = target.Get()) {
            const float dt = world().time.DeltaTime();
            const math::Vector3 goal = t->transform().Position();
            self.SetPosition(math::MoveTowards(self.Position(), goal, dt * speed));
            // The direction is measured after the step. The turn is limited per frame separately
            // from the movement, so the object can travel partly sideways until it has come round.
            const math::Vector3 targetDir = goal - self.Position();
            const float step = rotationSpeed * dt;
            const math::Vector3 newDir = math::RotateTowards(self.Forward(), targetDir, step, 0.0f);
            self.SetRotation(math::LookRotation(newDir, math::kUp));
        }
        // Each pass must suspend here; without it the endless loop would never give the frame
        // back.
        co_await engine::EndOfFrame();
    }
}

}  // namespace player
