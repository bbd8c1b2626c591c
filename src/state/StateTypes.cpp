/*
 * Runs the state types' own Register functions against one world's type registry, behind a guard
 * keyed by world and module name.
 */
#include "state/StateTypes.h"

#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"
#include "state/Level.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/Weapon.h"
#include "state/WeaponsInfo.h"

namespace state {

void RegisterTypes(engine::World& world) {
    // Other modules may already have pulled this one in, so a repeat call leaves here, before any
    // Register runs again.
    if (!engine::FirstRegistration(world, "state")) return;
    ui::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    Weapon::Register(types);
    Level::Register(types);
    LevelsInfo::Register(types);
    WeaponsInfo::Register(types);
    Prefs::Register(types);
    LevelLoader::Register(types);
}

}  // namespace state
