/*
 * Turns the player's entry into a trigger volume into a single move order for one NPC.
 */
#include "platform/kit/NpcOrderTrigger.h"

#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/physics/Collider.h"

namespace kit {

void NpcOrderTrigger::Start() {
    if (!player) player = world().Find(kPlayerObjectName);
}

void NpcOrderTrigger::OnTriggerEnter(physics::Collider& other) {
    if (!ordered && PlayerOwning(other.gameObject(), player.Get())) Order();
}

bool NpcOrderTrigger::Order() {
    NpcBrain* brain = npc.Get();
    // A refused order leaves `ordered` false, so a later entry can still succeed, for instance
    // once the NPC has been switched on.
    if (ordered || !brain || !brain->IsActiveAndEnabled() || !brain->IsAlive()) return false;
    const math::Vector3 to = destination ? destination->transform().Position() : transform().Position();
    // Set before `GoToPosition`, so that a call to `Order` made from within it is refused.
    ordered = true;
    brain->followPlayer = false;
    brain->followed = true;
    brain->GoToPosition(to, runToPosition);
    return true;
}

void NpcOrderTrigger::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<NpcOrderTrigger>(types, "NpcOrderTrigger")
        .Field("npc", &NpcOrderTrigger::npc)
        .Field("destination", &NpcOrderTrigger::destination)
        .Field("runToPosition", &NpcOrderTrigger::runToPosition)
        .Field("player", &NpcOrderTrigger::player);
}

}  // namespace kit
