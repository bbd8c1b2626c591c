/*
 * Hides a group of NPCs at scene start and wakes them once, when the player enters the volume or a
 * caller invokes Trigger directly. Both ways meet in Trigger, whose flag also stops a late Start
 * from hiding a wave already shown.
 */
#include "platform/kit/SpawnTrigger.h"

#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/physics/Collider.h"

namespace kit {

void SpawnTrigger::Start() {
    if (!player) player = world().Find(kPlayerObjectName);
    if (triggered) return;  // shown before the scene started: nothing to hide any more
    for (const auto& npc : npcsToTrigger)
        if (npc) npc->SetActive(false);
}

void SpawnTrigger::OnTriggerEnter(physics::Collider& other) {
    if (triggered) return;
    if (engine::GameObject* p = PlayerOwning(other.gameObject(), player.Get()))
        Trigger(p->transform().Position());
}

void SpawnTrigger::Trigger(math::Vector3 playerPosition) {
    if (triggered) return;
    // Set before any NPC wakes, so a nested call made from a wake-up returns at once.
    triggered = true;
    // A copy: waking an NPC runs its behaviour, which may touch this list.
    const std::vector<engine::Ref<engine::GameObject>> wave = npcsToTrigger;
    for (const auto& ref : wave) {
        engine::GameObject* npc = ref.Get();
        if (!npc) continue;
        npc->SetActive(true);
        // Waking may have destroyed the NPC, so the reference is tested again before the raw
        // pointer is used.
        if (!ref || Holds(*npc)) continue;
        if (NpcBrain* brain = npc->GetComponent<NpcBrain>(); brain && brain->IsAlive())
            brain->GoToPosition(playerPosition, true);
    }
}

bool SpawnTrigger::Holds(const engine::GameObject& npc) const {
    for (const auto& ref : npcsToHold)
        if (ref.Get() == &npc) return true;
    return false;
}

// An NPC listed by several waves belongs to the first one the search returns. Empty entries never
// match, because npc is a real object.
SpawnTrigger* SpawnTrigger::WaveOf(engine::World& world, const engine::GameObject& npc) {
    for (SpawnTrigger* wave : world.FindObjectsOfType<SpawnTrigger>(true))
        for (const auto& ref : wave->npcsToTrigger)
            if (ref.Get() == &npc) return wave;
    return nullptr;
}

void SpawnTrigger::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<SpawnTrigger>(types, "SpawnTrigger")
        .Field("npcsToTrigger", &SpawnTrigger::npcsToTrigger)
        .Field("npcsToHold", &SpawnTrigger::npcsToHold)
        .Field("player", &SpawnTrigger::player);
}

}  // namespace kit
