/*
 * Registers the component types that the screens share in a world's type registry, once per world.
 */
#include "menus/common/CommonTypes.h"

#include "menus/common/AudioManager.h"
#include "menus/common/PopupHandler.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"
#include "state/StateTypes.h"

namespace menus::common {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "menus/common")) return;
    // Audio and widget types go first because the two components below have fields of those types.
    audio::RegisterTypes(world);
    ui::RegisterTypes(world);
    state::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    PopupHandler::Register(types);
    AudioManager::Register(types);
}

}  // namespace menus::common
