#pragma once

namespace engine {
class World;
}

namespace npc {

/// Registers the NPC behaviour for scene data: "AI", derived from the kit's "NpcBrain", after the
/// types it needs (the kit with its physics, audio and navigation, animation, the player view). A
/// second call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace npc
