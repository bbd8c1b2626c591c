/*
 * Makes the overlay components known to a world's type registry, once per world.
 */
#include "menus/overlay/OverlayTypes.h"

#include "menus/overlay/LoadingScreenManager.h"
#include "menus/overlay/ReminderToast.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "state/StateTypes.h"

namespace menus::overlay {

void RegisterTypes(engine::World& world) {
    // Stops here when this group is already registered with the world, so several callers can ask
    // for it in turn.
    if (!engine::FirstRegistration(world, "menus/overlay")) return;
    state::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    LoadingScreenManager::Register(types);
    ReminderToast::Register(types);
}

}  // namespace menus::overlay
