#pragma once
// A world set up as the game sets up its own: every type the menu scenes use registered, a settings
// store in a temporary file, the scriptable ad network, the recording device and the silent audio
// back end. The content folder is the real one, seen through a temporary folder whose build list
// puts the three menus first and then five stand-in level scenes, so that starting a level lands on
// a scene that can be checked.
#include <gtest/gtest.h>

#include <unistd.h>
#include "app/AppTypes.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "menus/MenuTypes.h"
#include "menus/common/AudioManager.h"
#include "menus/common/PopupHandler.h"
#include "menus/overlay/LoadingScreenManager.h"
#include "platform/ads/AdSdk.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentBackend.h"
#include "platform/device/Install.h"
#include "platform/engine/Engine.h"
#include "platform/notifications/NotificationService.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/settings/SettingsService.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace menus_test {

namespace fs = std::filesystem;

inline const char* const kWeaponNames[] = {"Pistol", "SMG", "Shotgun", "AssaultRifle", "SniperRifle"};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeContent();
        MakeWorld();
    }
    void TearDown() override { world.reset(); }

    /// The real content, with a build list of the menus and five stand-in levels "Level1".."Level5".
    void MakeContent() {
        const fs::path real = fs::path(MFPS_SOURCE_DIR) / "content";
        content = dir / "content";
        fs::create_directories(content / "scenes");
        for (const auto& entry : fs::directory_iterator(real)) {
            const std::string name = entry.path().filename().string();
            if (name != "scenes" && name != "build-list.json")
                fs::create_directory_symlink(entry.path(), content / name);
        }
        for (const char* scene : {"MainMenu", "LevelSelection", "WeaponSelection"})
            fs::create_symlink(real / "scenes" / (std::string(scene) + ".json"),
                               content / "scenes" / (std::string(scene) + ".json"));
        nlohmann::json list = {{"scenes", {"MainMenu", "LevelSelection", "WeaponSelection"}}};
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "Level" + std::to_string(i);
            list["scenes"].push_back(name);
            std::ofstream(content / "scenes" / (name + ".json"))
                << R"({"kind": "scene", "objects": [{"template": "templates/Managers"}, {"name": "LevelMarker"}]})";
        }
        std::ofstream(content / "build-list.json") << list.dump();
    }

    /// A new world on the same settings file, as after a restart of the game.
    void MakeWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::World& w = *world;
        w.log.SetEcho(false);
        w.log.SetCapture(true);
        app::RegisterAllTypes(w);  // every type the shipped scenes use, as the game registers them

        settings::SettingsService::Install(w, (dir / "settings.db").string());
        ads::NetworkSettings net;
        net.bannerFillRate = net.interstitialFillRate = net.rewardedFillRate = 1.0f;
        net.loadTime = 0.1f;
        net.interstitialDuration = 0.5f;
        net.rewardedVideoDuration = 0.5f;
        sdk = &ads::AdSdk::Install(w, net);
        dev = &device::Install(w);
        silent = audio::AudioSystem::Install(w).Silent();
        reminders = &notifications::NotificationService::Install(w, clock).Center();
        w.SetContentRoot(content.string());
    }

    settings::SettingsStore& Store() { return world->GetService<settings::SettingsService>()->Store(); }

    /// Until the catalogue records name their pictures and models, they are given the shipped art
    /// under Data/WeaponArt by name, so that the shop shows what it will show then.
    void WireWeaponArt() {
        for (const char* name : kWeaponNames) {
            auto* w = world->resources.Load<state::Weapon>(std::string("Data/Weapons/") + name);
            ASSERT_TRUE(w) << name;
            if (!w->weaponImage)
                w->weaponImage = world->resources.Load<ui::Sprite>(std::string("Data/WeaponArt/") + name);
            if (!w->weaponModel)
                w->weaponModel =
                    world->resources.Load<engine::Template>(std::string("Data/WeaponArt/") + name + "Model");
            ASSERT_TRUE(w->weaponImage && w->weaponModel) << name;
        }
    }
    const state::Weapon* WeaponRecord(int n) {
        return world->resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath)
            ->weapons.at(std::size_t(n));
    }

    /// Loads a scene as the game's first scene and runs its first frame (every Start).
    void Load(const std::string& scene) {
        WireWeaponArt();
        ASSERT_TRUE(testsupport::Succeeded(world->LoadSceneNow(scene)));
        world->Step();
    }
    /// Taps the widget at `path` and runs the frame that delivers the tap.
    void Click(const std::string& path) {
        ui::EventSystem::Of(*world).ClickPath(path);
        world->Step();
    }
    int Clicks() const {
        int n = 0;
        for (const auto& r : silent->Played()) n += r.clipName == "Click";
        return n;
    }

    engine::GameObject* Find(const std::string& path) const { return world->Find(path); }
    template <class T>
    T* Get(const std::string& path) const {
        engine::GameObject* go = world->Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    /// Active in the hierarchy; false for a missing object.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = world->Find(path);
        return go && go->IsActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        const ui::Text* t = Get<ui::Text>(path);
        return t ? t->text : "<no text at " + path + ">";
    }
    /// Objects of the running scene named `name` that are not on their way out.
    int CountLive(const std::string& name) const {
        int n = 0;
        world->ForEachObject(
            [&](engine::GameObject& go) { n += go.Name() == name && !go.IsPendingDestroy(); });
        return n;
    }
    std::string SceneName() const { return world->ActiveScene().Name(); }

    testsupport::TempDir tmp{"menus"};
    const fs::path dir = tmp.path;
    fs::path content;
    std::unique_ptr<engine::World> world;
    ads::AdSdk* sdk = nullptr;
    device::Device* dev = nullptr;
    audio::SilentBackend* silent = nullptr;
    /// The reminder schedule's clock: 2024-03-01 09:00 UTC until a test moves it.
    std::shared_ptr<notifications::ManualClock> clock =
        std::make_shared<notifications::ManualClock>(1709283600000);
    notifications::NotificationCenter* reminders = nullptr;
};

}  // namespace menus_test
