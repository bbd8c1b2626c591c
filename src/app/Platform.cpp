#include "app/Platform.h"

#include <cstdio>
#include <vector>

#include "app/AdConsentTapper.h"

#include "menus/overlay/ReminderToast.h"
#include "platform/ads/AdScreenView.h"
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
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace app {

namespace {

// The game's own keys beside the saved progress: the consent answer (absent: never asked) and the
// number of sessions started on this install.
constexpr const char* kAdConsentKey = "AdConsent";
constexpr const char* kSessionsKey = "SessionCount";

void InstallAds(engine::World& world, std::uint64_t seed, const PlatformOptions& options) {
    ads::NetworkSettings net = ads::NetworkSettings::Store();
    net.seed = seed;
    net.online = !options.offline;
    net.viewerActsAlone = !options.window;
    ads::AdSdk& sdk = ads::AdSdk::Install(world, net);
    if (auto* service = world.GetService<settings::SettingsService>()) {
        settings::SettingsStore& store = service->Store();
        sdk.SetConsentStore(
            [&store]() -> std::optional<bool> {
                const int v = store.GetInt(kAdConsentKey, -1);
                if (v < 0) return std::nullopt;
                return v != 0;
            },
            [&store](bool personalised) { store.SetInt(kAdConsentKey, personalised ? 1 : 0); });
        const int sessions = store.GetInt(kSessionsKey, 0);
        store.SetInt(kSessionsKey, sessions < 0 ? 1 : sessions + 1);
        sdk.SetSession(sessions <= 0, [](const engine::World& w) {
            const state::LevelLoader* loader = state::LevelLoader::Instance();
            return loader && w.ActiveSceneIndex() >= loader->firstLevelIndex;
        });
    }
    ads::AdScreenView::Install(world);
    VantrelSDK::CrossPromotion::CrossPromotionSettings::Of(world).offline = options.offline;
    if (!options.window) {
        sdk.SetTrace([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    }
    if (!options.window && options.tapConsent) {
        engine::GameObject* tapper = world.CreateGameObject("Consent Tapper");
        world.DontDestroyOnLoad(tapper);
        tapper->AddComponent<AdConsentTapper>();
    }
}

}  // namespace

void InstallPlatform(engine::World& world, const std::string& dataDir, std::uint64_t seed,
                     const PlatformOptions& options) {
    settings::SettingsService& store = settings::SettingsService::Install(world, dataDir + "/settings.db");
    if (options.difficulty) state::Prefs::StoreDifficulty(store.Store(), *options.difficulty);
    if (options.saveAtStart) *options.saveAtStart = store.Store().Entries();
    // Headless: addresses, quits and sleep changes are recorded, never acted on. The window replaces it.
    device::Install(world, device::Backend::Recording);
    nav::NavService::Install(world, [](engine::World& w, nav::BakeInput& input) {
        physics::CollectLevelTriangles(w, kNavigationLayers, input.vertices, input.indices);
        return true;                              // no level colliders (a menu scene) is not a failure
    }).SetMeshCache(dataDir + "/navmesh-cache");  // a level loaded before reads its mesh instead of baking
    physics::Physics::Of(world);
    // Reminders are due in wall-clock time on the device; the simulation never reads this clock.
    notifications::NotificationService::Install(world, std::make_shared<notifications::SystemClock>());
    // A due reminder shows on the desktop when it has a notification service, else in the game.
    menus::InstallReminderPresenter(world);
    InstallAds(world, seed, options);
}

void SetPromotionUrl(engine::World& world, const std::string& url) {
    VantrelSDK::CrossPromotion::CrossPromotionSettings::Of(world).fileUrl = url;
}

}  // namespace app
