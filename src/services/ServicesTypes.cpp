/*
 * Makes the service component types known to a world, once per world, with the types of the ads,
 * anim, ui and state modules first.
 */
#include "services/ServicesTypes.h"

#include "platform/ads/AdsTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "services/sdk/CrossPromotion.h"
#include "services/sdk/NotificationsManager.h"
#include "services/sdk/RewardedAdButton.h"
#include "state/StateTypes.h"

namespace services {

void RegisterTypes(engine::World& world) {
    // The key "services" marks this module alone: anim and ui are also registered by the player
    // module, so their registration has to bear repeated calls.
    if (!engine::FirstRegistration(world, "services")) return;
    ads::RegisterTypes(world);
    anim::RegisterTypes(world);
    ui::RegisterTypes(world);
    state::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    AdsManager::Register(types);
    VantrelSDK::Ads::RewardedAdButton::Register(types);
    VantrelSDK::CrossPromotion::CrossPromotion::Register(types);
    VantrelSDK::Notifications::NotificationsManager::Register(types);
}

}  // namespace services
