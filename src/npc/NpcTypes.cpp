/*
 * Registers AI in a world's type registry; the "npc" guard returns before any other call, so
 * repeating the call also skips the three dependency registrations.
 */
#include "npc/NpcTypes.h"

#include "npc/AI.h"
#include "platform/anim/AnimTypes.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/kit/KitTypes.h"
#include "player/PlayerTypes.h"

namespace npc {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "npc")) return;
    anim::RegisterTypes(world);
    kit::RegisterTypes(world);
    player::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    AI::Register(types);
}

}  // namespace npc
