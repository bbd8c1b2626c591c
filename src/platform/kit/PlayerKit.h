#pragma once
// The player side of the shooter kit, registered for scene data in one call.

namespace engine {
class TypeRegistry;
}

namespace kit {

/// Registers PlayerCharacter, PlayerMover, PlayerArsenal, GunComponent, InputLocks, LookController,
/// SightsZoom and OriginShifter. Needs nothing registered before it; the audio clip type must be
/// registered for scene data that names gun sounds.
void RegisterPlayerKit(engine::TypeRegistry& types);

}  // namespace kit
