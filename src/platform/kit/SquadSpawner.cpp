/*
 * Builds NPCs from templates, configures them before they wake, and tracks the living ones. The
 * optional loop calls SpawnNpc at intervals, bounded by the living count and the total made.
 * References in the living list drop out through NpcDied or once their object is gone.
 */
#include "platform/kit/SquadSpawner.h"

#include <algorithm>

#include "platform/engine/Reflect.h"
#include "platform/engine/Template.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/WaypointRoute.h"

namespace kit {

void SquadSpawner::Start() {
    if (spawnOnStart) StartCoroutine(SpawnLoopCo());
}

engine::Co SquadSpawner::SpawnLoopCo() {
    for (;;) {
        if (totalToSpawn >= 0 && spawnedCount >= totalToSpawn) co_return;
        // At the living limit the loop keeps polling. With maxLiving 3 and an interval of 2 s,
        // NPCs come at 0, 2 and 4 s, then a free place is noticed at the next 2 s check.
        if (LivingCount() < maxLiving && !SpawnNpc()) co_return;  // bad content, already reported
        co_await engine::WaitSeconds(spawnInterval);
    }
}

engine::GameObject* SquadSpawner::SpawnNpc() {
    const std::string where = "SquadSpawner on " + gameObject().Path();
    const engine::Template* tpl = nullptr;
    // Takes the next non-null template and leaves the cursor just past it: with three entries and
    // nextTemplate 2, entry 2 is used and the cursor wraps to 0. An empty list skips the loop, so
    // the modulo never divides by zero.
    for (std::size_t tries = 0; tries < npcTemplates.size() && !tpl; ++tries) {
        tpl = npcTemplates[std::size_t(nextTemplate) % npcTemplates.size()];
        nextTemplate = int((std::size_t(nextTemplate) + 1) % npcTemplates.size());
    }
    if (!tpl) {
        world().log.Error(where + ": no NPC template to spawn (npcTemplates is empty)");
        return nullptr;
    }

    const engine::Transform* at = &transform();
    // Empty points are passed over in the same way; if none is usable, the spawner's own transform
    // stays in place.
    for (std::size_t tries = 0; tries < spawnPoints.size(); ++tries) {
        const engine::GameObject* p = spawnPoints[std::size_t(nextPoint) % spawnPoints.size()].Get();
        nextPoint = int((std::size_t(nextPoint) + 1) % spawnPoints.size());
        if (p) {
            at = &p->transform();
            break;
        }
    }

    // Built under a sleeping holder so that the NPC is configured before its brain wakes: a spawned
    // brain leaves spawning to the spawner.
    engine::GameObject* holder = world().CreateGameObject(gameObject().Name() + " (spawning)");
    holder->SetActive(false);
    engine::GameObject* go = world().Instantiate(tpl, at->Position(), at->Rotation(), holder);
    if (!go) {
        world().DestroyImmediate(holder);
        return nullptr;  // Instantiate wrote the reason
    }
    NpcBrain* brain = go->GetComponent<NpcBrain>();
    if (!brain) {
        world().log.Error(where + ": template \"" + tpl->Name() + "\" has no NpcBrain on its root object");
        world().DestroyImmediate(holder);
        return nullptr;
    }
    brain->SpawnerComponent = this;
    // Only ever switches hunting on, so a template that already hunts keeps doing so.
    if (huntPlayer) brain->huntPlayer = true;
    brain->spawned = true;
    brain->waypointRoute = waypointRoute;
    brain->firstWaypoint = firstWaypoint;
    brain->walkOnPatrol = false;
    brain->standWatch = false;

    // Taken before the wake-up below, which may destroy the brain and leave the raw pointer
    // dangling.
    engine::Ref<NpcBrain> ref(brain);
    go->transform().SetParent(nullptr, true);
    // Only after the NPC has left the holder, or it would be destroyed along with it.
    world().DestroyImmediate(holder);
    ++spawnedCount;
    if (!ref) return nullptr;  // its own wake-up removed it
    // Listed before SpawnNPC runs, so a death during that call finds its entry to remove.
    living.push_back(ref);
    brain->SpawnNPC();
    return ref ? &ref->gameObject() : nullptr;
}

std::vector<NpcBrain*> SquadSpawner::LivingNpcs() const {
    std::vector<NpcBrain*> out;
    for (const auto& r : living)
        if (NpcBrain* b = r.Get()) out.push_back(b);
    return out;
}

void SquadSpawner::NpcDied(NpcBrain& npc) {
    std::erase_if(living, [&npc](const engine::Ref<NpcBrain>& r) { return r.Get() == &npc; });
    Prune();
}

// Only keeps the list short: LivingNpcs skips empty references itself, so the count does not
// depend on when this runs.
void SquadSpawner::Prune() {
    std::erase_if(living, [](const engine::Ref<NpcBrain>& r) { return r.IsEmpty(); });
}

void SquadSpawner::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<SquadSpawner>(types, "SquadSpawner")
        .Field("npcTemplates", &SquadSpawner::npcTemplates)
        .Field("spawnPoints", &SquadSpawner::spawnPoints)
        .Field("waypointRoute", &SquadSpawner::waypointRoute)
        .Field("firstWaypoint", &SquadSpawner::firstWaypoint)
        .Field("huntPlayer", &SquadSpawner::huntPlayer)
        .Field("spawnOnStart", &SquadSpawner::spawnOnStart)
        .Field("maxLiving", &SquadSpawner::maxLiving)
        .Field("totalToSpawn", &SquadSpawner::totalToSpawn)
        .Field("spawnInterval", &SquadSpawner::spawnInterval);
}

}  // namespace kit
