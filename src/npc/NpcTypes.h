#pragma once

namespace engine {
class TypeRegistry;
}

namespace npc {

/// Registers the NPC behaviour for scene data: "AI", derived from the kit's "NpcBrain". Registers the
/// kit's NPC types first when they are not yet (a second call changes nothing). The asset types its
/// fields name (AnimationClip, AudioClip) must be registered before scene data that uses them loads.
void RegisterNpc(engine::TypeRegistry& types);

}  // namespace npc
