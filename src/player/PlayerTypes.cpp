/*
 * Makes the player-view component types known to a world, once per world, with the types of the
 * platform layers first.
 */
#include "player/PlayerTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/kit/KitTypes.h"
#include "platform/ui/Ui.h"
#include "player/CameraControl.h"
#include "player/ChangeScene.h"
#include "player/FPSDisplay.h"
#include "player/FollowWaypoints.h"
#include "player/PlayerAutoMovement.h"

namespace player {

void RegisterTypes(engine::World& world) {
    // Only the first call for a world passes; a later one returns before it reaches the platform
    // registrations.
    if (!engine::FirstRegistration(world, "player")) return;
    anim::RegisterTypes(world);
    ui::RegisterTypes(world);
    kit::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    CameraControl::Register(types);
    PlayerAutoMovement::Register(types);
    FollowWaypoints::Register(types);
    FPSDisplay::Register(types);
    ChangeScene::Register(types);
}

}  // namespace player
