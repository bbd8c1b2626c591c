#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class WaypointRoute;
}

namespace player {

/// Glides its object round a closed loop of waypoints for as long as the object is active: it starts
/// on a random waypoint facing the next, then heads for each waypoint in turn at `speed` in a
/// straight line while its nose turns towards the waypoint at `rotationSpeed`. Waypoint positions are
/// read every frame, so moving waypoints are followed. Game time; stands still at time scale 0.
///
/// The loop starts when the object is first activated and runs once per frame at the end of the
/// frame; deactivating the object ends it for good.
class FollowWaypoints : public engine::Component {
public:
    /// The loop; scene data. Needs at least two waypoints farther apart than `distanceThreshold`.
    engine::Ref<kit::WaypointRoute> waypointRoute;
    /// Metres per second.
    float speed = 1.0f;
    /// Radians per second.
    float rotationSpeed = 0.5f;
    /// Metres: a waypoint this close or closer counts as reached.
    float distanceThreshold = 0.1f;
    /// Route index of the waypoint being approached.
    int pathIndex = 0;

    /// Puts the object on a random waypoint (each equally likely, from the world's random numbers)
    /// facing the next one (waypoint 0 after the last).
    void RandomizeStartingPoint();
    /// The loop (see the class comment).
    engine::Co FollowCo();

    /// Registers "FollowWaypoints" with RandomizeStartingPoint as a bindable method.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;

private:
    /// The route, its waypoint list filled; nullptr (with one error line) when it has no waypoints.
    kit::WaypointRoute* Route();

    bool reportedNoRoute = false;
    bool reportedDegenerate = false;
};

}  // namespace player
