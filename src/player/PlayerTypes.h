#pragma once

namespace engine {
class TypeRegistry;
}

namespace player {

/// Registers the player-view types for scene data: CameraControl, PlayerAutoMovement and
/// FollowWaypoints. Called once per world by the application and the test fixtures; a second call
/// changes nothing.
void RegisterPlayer(engine::TypeRegistry& types);

}  // namespace player
