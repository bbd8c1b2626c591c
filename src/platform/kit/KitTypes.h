#pragma once

namespace engine {
class World;
}

namespace kit {

/// Registers the shooter kit for scene data, after the physics, audio and navigation types it names:
/// the NPC side (NpcBrain, NpcRoster, NpcHealth, HitZone, NpcGun, SquadSpawner, WaypointRoute,
/// SpawnTrigger, NpcOrderTrigger) and the player side (PlayerCharacter, PlayerMover, PlayerArsenal,
/// GunComponent, InputLocks, LookController, SightsZoom, OriginShifter). A second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace kit
