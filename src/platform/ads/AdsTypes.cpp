/*
 * Adds the consent button's type to a world's registry behind a keyed first-call guard, so repeat
 * calls return at once.
 */
#include "platform/ads/AdsTypes.h"

#include "platform/ads/ConsentButton.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"

namespace ads {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "platform/ads")) return;
    ui::RegisterTypes(world);
    ConsentButton::Register(world.types);
}

}  // namespace ads
