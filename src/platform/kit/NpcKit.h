#pragma once

namespace engine {
class TypeRegistry;
}

namespace kit {

/// Registers the NPC side of the kit for scene data: NpcBrain, NpcRoster, NpcHealth, HitZone, NpcGun,
/// SquadSpawner, WaypointRoute, SpawnTrigger and NpcOrderTrigger. Called once per world by the
/// application and the test fixtures, after the physics and audio types; a second call changes nothing.
void RegisterNpcKit(engine::TypeRegistry& types);

}  // namespace kit
