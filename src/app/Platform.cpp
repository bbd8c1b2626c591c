#include "app/Platform.h"

#include <vector>

#include "menus/overlay/ReminderToast.h"
#include "platform/ads/AdSdk.h"
#include "platform/device/Install.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavService.h"
#include "platform/notifications/Clock.h"
#include "platform/notifications/NotificationService.h"
#include "platform/physics/LevelTriangles.h"
#include "platform/physics/Physics.h"
#include "platform/settings/SettingsService.h"
#include "services/sdk/CrossPromotionSettings.h"

namespace app {

void InstallPlatform(engine::World& world, const std::string& dataDir, std::uint64_t seed) {
    settings::SettingsService::Install(world, dataDir + "/settings.db");
    // Headless: addresses, quits and sleep changes are recorded, never acted on. The window replaces it.
    device::Install(world, device::Backend::Recording);
    nav::NavService::Install(world, [](engine::World& w, std::vector<float>& verts, std::vector<int>& tris) {
        std::vector<math::Vector3> points;
        physics::CollectLevelTriangles(w, kNavigationLayers, points, tris);
        verts.reserve(verts.size() + points.size() * 3);
        for (const math::Vector3& p : points) {
            verts.push_back(p.x);
            verts.push_back(p.y);
            verts.push_back(p.z);
        }
        return true;  // no level colliders (a menu scene) is not a failure
    });
    physics::Physics::Of(world);
    // Reminders are due in wall-clock time on the device; the simulation never reads this clock.
    notifications::NotificationService::Install(world, std::make_shared<notifications::SystemClock>());
    // A due reminder shows on the desktop when it has a notification service, else in the game.
    menus::InstallReminderPresenter(world);
    ads::NetworkSettings net;
    net.seed = seed;
    ads::AdSdk::Install(world, net);
}

void SetPromotionUrl(engine::World& world, const std::string& url) {
    VantrelSDK::CrossPromotion::CrossPromotionSettings::Of(world).fileUrl = url;
}

}  // namespace app
