/*
 * Puts the mission module's component types into the world's type registry, behind a run-once
 * guard keyed by the name "mission". The modules it builds on go first, each through its own
 * RegisterTypes, and the mission's types follow through their static Register functions.
 */
#include "mission/MissionTypes.h"

#include "menus/common/CommonTypes.h"
#include "menus/overlay/OverlayTypes.h"
#include "mission/CombatCues.h"
#include "mission/Controls.h"
#include "mission/GameUI.h"
#include "mission/LevelClearScreen.h"
#include "mission/LevelFailScreen.h"
#include "mission/LevelManager.h"
#include "mission/PauseScreen.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/kit/KitTypes.h"
#include "platform/ui/Ui.h"
#include "player/PlayerTypes.h"
#include "services/ServicesTypes.h"
#include "state/StateTypes.h"

namespace mission {

void RegisterTypes(engine::World& world) {
    // On a repeated call the return comes before the other modules are reached, so none of the
    // calls below runs twice through here.
    if (!engine::FirstRegistration(world, "mission")) return;
    kit::RegisterTypes(world);
    ui::RegisterTypes(world);
    state::RegisterTypes(world);
    menus::common::RegisterTypes(world);
    menus::overlay::RegisterTypes(world);
    services::RegisterTypes(world);
    player::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    Controls::Register(types);
    GameUI::Register(types);
    CombatCues::Register(types);
    LevelManager::Register(types);
    PauseScreen::Register(types);
    LevelClearScreen::Register(types);
    LevelFailScreen::Register(types);
}

}  // namespace mission
