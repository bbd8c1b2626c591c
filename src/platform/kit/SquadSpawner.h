#pragma once
#include <vector>

#include "platform/engine/Co.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Template;
class TypeRegistry;
}  // namespace engine

namespace kit {

class NpcBrain;
class WaypointRoute;

/// Creates NPCs from templates at run time and hands them a route. Each NPC is built at a spawn point
/// (the entries of `spawnPoints` in turn, or the spawner's own position), configured while it is still
/// asleep (the brain's `SpawnerComponent` ← this spawner, `spawned` ← true, `huntPlayer` ← true when
/// the spawner hunts, `waypointRoute` and `firstWaypoint` ← the spawner's, `walkOnPatrol` and
/// `standWatch` ← false), woken, and then told `SpawnNPC`. The spawner counts its living NPCs: one
/// leaves the count when it dies or its object is destroyed.
///
/// With `spawnOnStart` it spawns by itself from its first start: one NPC every `spawnInterval`
/// seconds of game time while fewer than `maxLiving` of its NPCs live, until `totalToSpawn` have been
/// made (negative: no limit).
class SquadSpawner : public engine::Component {
public:
    /// The NPC templates, used in turn. Each must build an object with an NpcBrain on its root.
    std::vector<const engine::Template*> npcTemplates;
    /// Objects whose positions and rotations the NPCs appear at, in turn; empty: the spawner's own.
    std::vector<engine::Ref<engine::GameObject>> spawnPoints;
    /// The route handed to every NPC, and the one-based number of its first waypoint.
    engine::Ref<WaypointRoute> waypointRoute;
    int firstWaypoint = 1;
    /// The NPCs hunt the player.
    bool huntPlayer = false;
    bool spawnOnStart = false;
    int maxLiving = 3;
    int totalToSpawn = -1;
    float spawnInterval = 2.0f;

    /// Builds, configures and spawns the next NPC. Returns its object, or null (with an error line)
    /// when there is no usable template or the template's root has no NpcBrain.
    engine::GameObject* SpawnNpc();
    /// The spawner's NPCs that are alive, in spawn order.
    std::vector<NpcBrain*> LivingNpcs() const;
    int LivingCount() const { return int(LivingNpcs().size()); }
    /// NPCs made so far.
    int SpawnedCount() const { return spawnedCount; }

    /// Called by the NPC's death handling: the NPC leaves the living count.
    void NpcDied(NpcBrain& npc);

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    engine::Co SpawnLoopCo();
    void Prune();

    std::vector<engine::Ref<NpcBrain>> living;
    int spawnedCount = 0;
    int nextTemplate = 0;
    int nextPoint = 0;
};

}  // namespace kit
