#pragma once

namespace engine {
class World;
}

namespace player {

/// Registers the player-view types for scene data (CameraControl, PlayerAutoMovement, FollowWaypoints,
/// FPSDisplay, ChangeScene) after the kit, animation and widget types. A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace player
