#include "menus/MenuTypes.h"

#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/Settings.h"
#include "menus/WeaponPresenter.h"
#include "menus/WeaponSelection.h"
#include "platform/engine/TypeRegistry.h"

namespace menus {

void RegisterMenus(engine::TypeRegistry& types) {
    if (types.Find("MainMenu")) return;
    Settings::Register(types);
    MainMenu::Register(types);
    LevelSelection::Register(types);
    WeaponPresenter::Register(types);
    WeaponSelection::Register(types);
}

}  // namespace menus
