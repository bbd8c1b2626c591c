#pragma once
// A level scene for the HUD, pause and result screen tests, built on the shipped templates: a fresh
// world per test over a content folder of its own whose scene list is the game's (three menu scenes,
// then five levels from scene number 3) and whose templates and sounds are the real ones.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "menus/common/AudioManager.h"
#include "menus/common/PopupHandler.h"
#include "menus/overlay/LoadingScreenManager.h"
#include "mission/Controls.h"
#include "mission/GameUI.h"
#include "mission/LevelClearScreen.h"
#include "mission/LevelFailScreen.h"
#include "mission/MissionTypes.h"
#include "mission/PauseScreen.h"
#include "platform/ads/AdSdk.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentBackend.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"
#include "support/PlayerRig.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace screens_test {

namespace fs = std::filesystem;
using nlohmann::json;

/// Registers what the shipped templates and the managers need, as the application does.
inline void RegisterTypes(engine::World& w) {
    audio::RegisterTypes(w);
    ui::Install(w);
    mission::RegisterTypes(w);
}

class ScreensTest : public ::testing::Test {
protected:
    static constexpr int kLevel0Scene = 3;

    void SetUp() override {
        const fs::path content = dir / "content";
        fs::create_directories(content / "scenes");
        fs::create_directory_symlink(fs::path(MFPS_SOURCE_DIR) / "content" / "templates",
                                     content / "templates");
        fs::create_directory_symlink(fs::path(MFPS_SOURCE_DIR) / "content" / "Audio", content / "Audio");
        json list = json::array();
        for (const char* name :
             {"MainMenu", "LevelSelection", "WeaponSelection", "L0", "L1", "L2", "L3", "L4"}) {
            list.push_back(name);
            Write(content / "scenes" / (std::string(name) + ".json"),
                  {{"kind", "scene"},
                   {"objects",
                    {{{"template", "templates/Managers"}}, {{"name", std::string(name) + "Root"}}}}});
        }
        Write(content / "build-list.json", {{"scenes", list}});

        world = std::make_unique<engine::World>();
        world->log.SetEcho(false);
        world->log.SetCapture(true);
        RegisterTypes(*world);
        settings::SettingsService::Install(*world, (dir / "settings.db").string());
        silent = audio::AudioSystem::Install(*world).Silent();
        ads::NetworkSettings net;
        net.interstitialFillRate = 0.0f;  // no interstitial covers the screens under test
        net.rewardedFillRate = 0.0f;
        net.loadTime = 0.5f;
        net.retryDelay = 0.5f;
        net.rewardedVideoDuration = 2.0f;
        sdk = &ads::AdSdk::Install(*world, net);
        world->SetContentRoot(content.string());
    }

    void TearDown() override { world.reset(); }

    static void Write(const fs::path& file, const json& j) { std::ofstream(file) << j.dump(); }

    /// Loads level 0 (scene number 3) holding the managers and `objects`, and runs its first frame.
    void LoadLevel(json objects = json::array()) {
        objects.insert(objects.begin(), json{{"template", "templates/Managers"}});
        ASSERT_TRUE(testsupport::Succeeded(
            world->LoadSceneFromData({{"kind", "scene"}, {"objects", objects}}, "L0", kLevel0Scene)));
        world->Step();
        ASSERT_NE(state::LevelLoader::Instance(), nullptr);
        ASSERT_NE(menus::AudioManager::Instance(), nullptr);
    }

    /// The shipped player rig (tests/support/PlayerRig.h) the HUD listens to, its weapon set listing
    /// the pistol (magazine 5, reserve 10, 5 rounds per 1 s reload), an empty entry and the assault
    /// rifle (30, 90), with the pistol drawn.
    json PlayerObjects() {
        using testsupport::GunField;
        const engine::Result<json> rig = testsupport::PlayerRigObject(
            *world, {{"FPS Player/Weapons:PlayerArsenal.weaponOrder",
                      {"FPS Player/Weapons/Pistol", nullptr, "FPS Player/Weapons/AssaultRifle"}},
                     {GunField("Pistol", "bulletsPerClip"), 5},
                     {GunField("Pistol", "bulletsToReload"), 5},
                     {GunField("Pistol", "ammo"), 10},
                     {GunField("Pistol", "reloadTime"), 1.0},
                     {GunField("AssaultRifle", "bulletsPerClip"), 30},
                     {GunField("AssaultRifle", "bulletsToReload"), 30},
                     {GunField("AssaultRifle", "ammo"), 90},
                     {GunField("AssaultRifle", "reloadTime"), 1.0}});
        EXPECT_TRUE(rig.Ok()) << rig.Error();
        return json::array({rig.ValueOr(json::object())});
    }

    /// Level 0 with the player rig and the HUD made from its template, after the first frame.
    void LoadHudLevel() {
        json objects = PlayerObjects();
        objects.push_back({{"template", "templates/HUD"}});
        LoadLevel(objects);
        engine::GameObject* go = world->Find("GameUI");
        ASSERT_NE(go, nullptr);
        hud = go->GetComponent<mission::GameUI>();
        ASSERT_NE(hud, nullptr);
        player = world->Find("FPS Player")->GetComponent<kit::PlayerCharacter>();
    }

    /// A copy of the template at `path` at the root of the running scene.
    engine::GameObject* Spawn(const std::string& path) {
        const auto* tpl = world->resources.Load<engine::Template>(path);
        EXPECT_NE(tpl, nullptr) << path;
        return tpl ? world->Instantiate(tpl) : nullptr;
    }

    ui::EventSystem& Es() { return ui::EventSystem::Of(*world); }
    /// A tap on the object at `path`, and the frame that dispatches it.
    void Tap(const std::string& path) {
        Es().ClickPath(path);
        world->Step();
    }
    state::Prefs& Prefs() { return *state::Prefs::Instance(); }
    const std::string& SceneName() const { return world->ActiveScene().Name(); }
    /// Button clicks played so far.
    int Clicks() const {
        const audio::AudioClip* click = menus::AudioManager::Instance()->btnSound;
        int n = 0;
        for (const auto& r : silent->Played()) n += r.clip == click ? 1 : 0;
        return n;
    }
    /// Root objects of the running scene named `name`.
    int RootsNamed(const std::string& name) const {
        int n = 0;
        for (engine::GameObject* root : world->ActiveScene().Roots())
            n += root->Name() == name && !root->IsPendingDestroy() ? 1 : 0;
        return n;
    }
    /// The text of the widget at `path`, or "<missing path>" when there is none.
    std::string TextAt(const std::string& path) const {
        engine::GameObject* go = world->Find(path);
        const ui::Text* t = go ? go->GetComponent<ui::Text>() : nullptr;
        return t ? t->text : "<missing " + path + ">";
    }

    testsupport::TempDir tmp{"screens"};
    const fs::path dir = tmp.path;
    std::unique_ptr<engine::World> world;
    audio::SilentBackend* silent = nullptr;
    ads::AdSdk* sdk = nullptr;
    mission::GameUI* hud = nullptr;
    kit::PlayerCharacter* player = nullptr;
};

}  // namespace screens_test
