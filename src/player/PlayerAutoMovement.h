#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class PlayerCharacter;
class WaypointRoute;
}  // namespace kit

namespace player {

/// Walks the player by script along the level's player route between waves. The route is the
/// `WaypointRoute` on "PlayerWaypoints"; its waypoints that carry a `SpawnTrigger` are the firing
/// positions. One leg runs from `currentWaypoint` up to and including the next waypoint with a
/// trigger (or to the route's end). At each waypoint of a leg the view first turns (yaw only) to
/// face it, then the player runs forward until within `distanceThreshold` of it; meanwhile the
/// player's look, movement and fire input are locked and the crosshair is hidden.
///
/// The walk drives the kit: the input locks, the forward-move value and sprint hold of
/// `InputLocks`, the look controller's yaw and smoothing, and the mover's sprint flag. The mover does
/// the moving, and keeps the player on the navigation mesh as it does for the player's own keys.
/// Sits on the mission controller's object, which starts the legs.
class PlayerAutoMovement : public engine::Component {
public:
    /// Arrival distance, metres (three-dimensional, from the player object's origin). At least 0.
    float distanceThreshold = 1.5f;
    /// Turning speed in whole turns per second (0.5 is 180 degrees per second). Must be above 0.
    float lookSpeed = 0.5f;
    /// The player on "FPS Player" and the route on "PlayerWaypoints", found when the object wakes.
    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<kit::WaypointRoute> waypointRoute;
    /// Route index of the next waypoint to walk to; grows by one per reached waypoint up to the last.
    int currentWaypoint = 0;

    /// Starts one leg after `delay` game seconds and returns at once. A leg asked for while another
    /// is still running starts when that one has finished.
    void GoToNextDest(float delay);
    /// Turns the view towards waypoint 0 at `lookSpeed`; locks nothing, leaves the crosshair alone.
    void LookAtFirstDest();

    /// One leg (see the class comment).
    engine::Co GoToNextDestCo(float delay);
    /// Locks the input, turns to and runs to `dest`, unlocks, and moves `currentWaypoint` on.
    engine::Co GoToPositionCo(math::Vector3 dest);
    /// Turns the view's yaw to face `dest` at `speed` turns per second (game time), one step per
    /// frame at the end of the frame; the pitch stays.
    engine::Co LookAtDestCo(math::Vector3 dest, float speed);
    /// Holds forward and sprint until the player object is within `distanceThreshold` of `dest`.
    engine::Co MoveCo(math::Vector3 dest);

    /// Registers "PlayerAutoMovement" with GoToNextDest and LookAtFirstDest as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;

private:
    /// True when the player and its input, look controller and mover are there; logs what is missing.
    bool KitReady(const char* step) const;
    /// A turning speed that ends: `speed`, or the default with an error line when it is not above 0.
    float UsableSpeed(float speed) const;

    /// The last leg started, so that a leg asked for early waits for it.
    engine::Coroutine lastLeg;
};

}  // namespace player
