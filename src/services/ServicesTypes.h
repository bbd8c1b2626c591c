#pragma once

namespace engine {
class World;
}

namespace services {

/// Registers the game services for scene data: AdsManager, RewardedAdButton, CrossPromotion and
/// NotificationsManager, after the advert, widget, animation and state types. A second call adds
/// nothing.
void RegisterTypes(engine::World& world);

}  // namespace services
