/*
 * Fills a type registry with the kit's NPC components by calling the `Register` function of each
 * in turn.
 */
#include "platform/kit/NpcKit.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcOrderTrigger.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/kit/WaypointRoute.h"

namespace kit {

void RegisterNpcKit(engine::TypeRegistry& types) {
    // `NpcBrain` stands for the whole set: once it is known, nothing else is registered, so
    // registering it alone beforehand would leave the others out.
    if (types.Find("NpcBrain")) return;
    NpcBrain::Register(types);
    NpcRoster::Register(types);
    NpcHealth::Register(types);
    HitZone::Register(types);
    NpcGun::Register(types);
    SquadSpawner::Register(types);
    WaypointRoute::Register(types);
    SpawnTrigger::Register(types);
    NpcOrderTrigger::Register(types);
}

}  // namespace kit
