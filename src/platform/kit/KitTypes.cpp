/*
 * Puts the kit's component types into the type registry of one world, so that its scene data can
 * name them. A guard at the top lets the work happen once; the types of physics, audio and
 * navigation go in ahead of the kit's own, and each component then adds its own fields through its
 * static Register.
 */
#include "platform/kit/KitTypes.h"

#include "platform/audio/Audio.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcOrderTrigger.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/OriginShifter.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SightsZoom.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"

namespace kit {

void RegisterTypes(engine::World& world) {
    // This test has to stay first: it keeps a second call from running the registrations below
    // again.
    if (!engine::FirstRegistration(world, "platform/kit")) return;
    physics::RegisterTypes(world);
    audio::RegisterTypes(world);
    nav::RegisterTypes(world);
    // Held by reference, so the entries land in the world's own registry.
    engine::TypeRegistry& types = world.types;
    // the NPC side
    NpcBrain::Register(types);
    NpcRoster::Register(types);
    NpcHealth::Register(types);
    HitZone::Register(types);
    NpcGun::Register(types);
    SquadSpawner::Register(types);
    WaypointRoute::Register(types);
    SpawnTrigger::Register(types);
    NpcOrderTrigger::Register(types);
    // the player side
    PlayerCharacter::Register(types);
    PlayerMover::Register(types);
    PlayerArsenal::Register(types);
    GunComponent::Register(types);
    InputLocks::Register(types);
    LookController::Register(types);
    SightsZoom::Register(types);
    OriginShifter::Register(types);
}

}  // namespace kit
