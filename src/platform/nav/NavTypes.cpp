/*
 * Adds the navigation component types to a world's type registry, behind a keyed check that ends a
 * repeated call early.
 */
#include "platform/nav/NavTypes.h"

#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"

namespace nav {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "platform/nav")) return;
    engine::TypeRegistry& types = world.types;
    NavMeshSettings::Register(types);
    NavMeshAgent::Register(types);
}

}  // namespace nav
