/*
 * Registers the menu screens' types with a world, together with the modules they build on.
 */
#include "menus/MenuTypes.h"

#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/Settings.h"
#include "menus/TouchLayoutSettings.h"
#include "menus/WeaponPresenter.h"
#include "menus/WeaponSelection.h"
#include "menus/common/CommonTypes.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"
#include "services/ServicesTypes.h"
#include "state/StateTypes.h"

namespace menus {

void RegisterTypes(engine::World& world) {
    // Keyed by the world and the name "menus", so a repeat call leaves before any registration
    // below runs.
    if (!engine::FirstRegistration(world, "menus")) return;
    // The shared modules go first, then the screens, which share one registry.
    ui::RegisterTypes(world);
    state::RegisterTypes(world);
    menus::common::RegisterTypes(world);
    services::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    Settings::Register(types);
    TouchLayoutSettings::Register(types);
    TouchLayoutOpener::Register(types);
    MainMenu::Register(types);
    LevelSelection::Register(types);
    WeaponPresenter::Register(types);
    WeaponSelection::Register(types);
}

}  // namespace menus
