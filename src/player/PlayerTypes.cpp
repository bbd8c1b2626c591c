#include "player/PlayerTypes.h"

#include "platform/engine/TypeRegistry.h"
#include "player/CameraControl.h"
#include "player/ChangeScene.h"
#include "player/FPSDisplay.h"
#include "player/FollowWaypoints.h"
#include "player/PlayerAutoMovement.h"

namespace player {

void RegisterPlayer(engine::TypeRegistry& types) {
    // The registry keeps a first registration; registering again would add every field twice.
    if (types.Find("CameraControl")) return;
    CameraControl::Register(types);
    PlayerAutoMovement::Register(types);
    FollowWaypoints::Register(types);
    FPSDisplay::Register(types);
    ChangeScene::Register(types);
}

}  // namespace player
