#pragma once
// A small level scene for the mission tests, built in code on a fresh world: the long-lived managers
// (preferences on a settings file in a temporary folder, loader, loading overlay, audio, ads over the
// scripted network), the kit's player with a two-gun weapon set, the HUD, the player's route with two
// waves of sizes 3 and 2, the NPC roster and NPCs with hit points and head and chest zones, and the
// mission controller with its result screens and popup. Fixed frame step, fixed seed, the recording
// device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "menus/common/AudioManager.h"
#include "menus/common/PopupHandler.h"
#include "menus/overlay/LoadingScreenManager.h"
#include "mission/GameUI.h"
#include "mission/LevelClearScreen.h"
#include "mission/LevelFailScreen.h"
#include "mission/LevelManager.h"
#include "mission/MissionTypes.h"
#include "mission/PauseScreen.h"
#include "platform/ads/AdSdk.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentBackend.h"
#include "platform/device/Install.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Damage.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/settings/SettingsService.h"
#include "platform/ui/Ui.h"
#include "player/PlayerAutoMovement.h"
#include "player/PlayerTypes.h"
#include "services/AdsManager.h"
#include "state/Level.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/Weapon.h"
#include "state/WeaponsInfo.h"
#include "support/PlayerRig.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace missiontest {

using testsupport::GunField;

using nlohmann::json;

/// Scene numbers of the test build: level index = scene number - 1.
inline constexpr int kFirstLevelIndex = 1;
inline constexpr int kTotalLevels = 3;
/// The middle level, and the last one.
inline constexpr int kMiddleLevelScene = 2;
inline constexpr int kLastLevelScene = 3;
inline constexpr const char* kPackageId = "com.example.missiontest";
inline constexpr const char* kMoreGamesLink = "https://example.com/more-games?from=mission";

/// Lines in the order things happened, written by the handlers the tests add.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

/// Writes "<tag>" (and whatever `extra` adds) into a journal each time the event it is added to is
/// raised. Added after the controller subscribed, so it runs after the controller's own handler.
template <class Sender>
struct Tap {
    Tap() = default;
    Tap(Journal* j, std::string t, std::function<std::string()> e = {})
        : journal(j), tag(std::move(t)), extra(std::move(e)) {}

    Journal* journal = nullptr;
    std::string tag;
    std::function<std::string()> extra;
    std::function<void()> action;
    int count = 0;
    void On(Sender, const engine::EventArgs&) {
        ++count;
        if (journal) journal->Add(tag + (extra ? extra() : std::string()));
        if (action) action();
    }
};

class MissionTest : public ::testing::Test {
protected:
    void SetUp() override { MakeWorld(); }
    void TearDown() override { world.reset(); }

public:  // the case tables below call the helpers from plain functions
    /// A new world on the same settings file, as after a restart of the game.
    void MakeWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::World& w = *world;
        w.log.SetEcho(false);
        w.log.SetCapture(true);
        w.random.Seed(20240611);
        w.resources.SetRoot(dir.string());  // an empty folder: every asset below is made here
        settings::SettingsService::Install(w, (dir / "settings.db").string());
        device = &device::Install(w);
        device->SetPackageIdentifier(kPackageId);
        ads::NetworkSettings net;
        net.bannerFillRate = net.interstitialFillRate = net.rewardedFillRate = 1.0f;
        net.loadTime = 0.1f;
        net.interstitialDuration = 0.5f;
        sdk = &ads::AdSdk::Install(w, net);
        audio::RegisterTypes(w);
        audioSystem = &audio::AudioSystem::Install(w);
        ui::Install(w);
        mission::RegisterTypes(w);
        AddAssets();
    }

    settings::SettingsStore& Store() { return world->GetService<settings::SettingsService>()->Store(); }

    // ---- assets ----

    const audio::AudioClip* AddClip(const std::string& path, float frequency) {
        audio::AudioClip::Tone tone;
        tone.frequency = frequency;
        auto made = audio::AudioClip::MakeTone(tone);
        EXPECT_TRUE(made.Ok()) << made.Error();
        return static_cast<const audio::AudioClip*>(
            world->resources.Add(path, std::move(made).ValueOr(nullptr)));
    }
    template <class T>
    T* AddAsset(const std::string& path, std::unique_ptr<T> asset) {
        return static_cast<T*>(world->resources.Add(path, std::move(asset)));
    }
    void AddTemplate(const std::string& path, json object) {
        auto t = std::make_unique<engine::Template>();
        t->SetData(std::move(object), "<" + path + ">");
        world->resources.Add(path, std::move(t));
    }
    static json TextObject(const std::string& name, const std::string& text = "") {
        return {{"name", name}, {"components", {{{"type", "Text"}, {"text", text}}}}};
    }
    static json ButtonObject(const std::string& name, const std::string& label) {
        return {{"name", name},
                {"components",
                 {{{"type", "RectTransform"}, {"anchoredPosition", {80, -40}}}, {{"type", "Button"}}}},
                {"children", {TextObject("Label", label)}}};
    }

    void AddAssets() {
        click = AddClip("Audio/Click", 880.0f);
        AddClip("Audio/Music", 220.0f);
        AddClip("Audio/Headshot", 1200.0f);
        // The player rig's guns.
        for (const char* shot : {"Audio/PistolShot", "Audio/SMGShot", "Audio/ShotgunShot", "Audio/RifleShot",
                                 "Audio/SniperShot"})
            AddClip(shot, 440.0f);

        auto levels = std::make_unique<state::LevelsInfo>();
        const int rewards[kTotalLevels][2] = {{1000, 1}, {100, 20}, {300, 30}};
        for (int i = 0; i < kTotalLevels; ++i) {
            auto l = std::make_unique<state::Level>();
            l->clearReward = rewards[i][0];
            l->rewardPerHeadshot = rewards[i][1];
            levelRecords[i] = AddAsset("Data/Levels/Level" + std::to_string(i + 1), std::move(l));
            levels->levels.push_back(levelRecords[i]);
        }
        AddAsset(state::LevelsInfo::kResourcePath, std::move(levels));

        // Weapon 0 matches the gun object "Pistol"; weapon 1 matches no gun of the player.
        auto pistol = std::make_unique<state::Weapon>();
        pistol->damage = 37.9f;
        pistol->ammo = 10;
        pistol->magazineSize = 5;
        pistol->inaccuracy = 0.0f;
        auto crossbow = std::make_unique<state::Weapon>();
        crossbow->damage = 80.0f;
        crossbow->ammo = 20;
        crossbow->magazineSize = 2;
        crossbow->inaccuracy = 4.0f;
        auto weapons = std::make_unique<state::WeaponsInfo>();
        weapons->weapons = {AddAsset("Data/Weapons/Pistol", std::move(pistol)),
                            AddAsset("Data/Weapons/Crossbow", std::move(crossbow))};
        AddAsset(state::WeaponsInfo::kResourcePath, std::move(weapons));

        AddTemplate("templates/LoadingOverlay", {{"name", "LoadingOverlay"}});
        AddTemplate("templates/PauseScreen",
                    {{"name", "PauseScreen"},
                     {"components", {{{"type", "PauseScreen"}, {"objectiveTxt", "Objective"}}}},
                     {"children", {TextObject("Objective", "Clear the docks")}}});
        AddTemplate("templates/Popup", {{"name", "Popup"},
                                        {"components",
                                         {{{"type", "PopupHandler"},
                                           {"headingTxt", "Heading"},
                                           {"msgTxt", "Message"},
                                           {"positiveBtn", "Positive"},
                                           {"positiveBtnTxt", "Positive/Label"},
                                           {"negativeBtn", "Negative"},
                                           {"negativeBtnTxt", "Negative/Label"},
                                           {"closeBtn", "Close"},
                                           {"dim", "Dim"}}}},
                                        {"children",
                                         {{{"name", "Dim"}, {"components", {{{"type", "Image"}}}}},
                                          TextObject("Heading"),
                                          TextObject("Message"),
                                          ButtonObject("Positive", "YES"),
                                          ButtonObject("Negative", "NO"),
                                          ButtonObject("Close", "X")}}});
        AddTemplate("templates/LevelClearScreen",
                    {{"name", "LevelClearScreen"},
                     {"components",
                      {{{"type", "LevelClearScreen"},
                        {"totalCashTxt", "Total"},
                        {"completionCashTxt", "Completion"},
                        {"headshotsCashTxt", "HeadshotCash"},
                        {"headshotsTxt", "Headshots"}}}},
                     {"children",
                      {TextObject("Total", "-"), TextObject("Completion", "-"),
                       TextObject("HeadshotCash", "-"), TextObject("Headshots", "-")}}});
        AddTemplate("templates/LevelFailScreen",
                    {{"name", "LevelFailScreen"},
                     {"components", {{{"type", "LevelFailScreen"}, {"reasonTxt", "Reason"}}}},
                     {"children",
                      {TextObject("Reason", "-"),
                       {{"name", "Panel"}, {"children", {TextObject("DifficultyTxt", "-")}}}}}});
        AddTemplate("templates/Bare", {{"name", "Bare"}, {"children", {TextObject("Caption", "bare")}}});
    }

    // ---- the level scene ----

    /// An NPC of the kit on the NPC body layer, with a head zone (triple damage, a headshot sound) and
    /// a chest zone.
    static json Npc(const std::string& name, json position, int faction = 2, float hitPoints = 100.0f) {
        return {
            {"name", name},
            {"layer", 20},
            {"position", position},
            {"components",
             {{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
              {{"type", "NpcBrain"}, {"factionNum", faction}},
              {{"type", "NpcHealth"}, {"hitPoints", hitPoints}}}},
            {"children",
             {{{"name", "Head"},
               {"layer", 13},
               {"position", {0, 1.6, 0}},
               {"components",
                {{{"type", "SphereCollider"}, {"radius", 0.15}},
                 {{"type", "HitZone"}, {"damageMultiplier", 3.0}, {"headshotSound", "Audio/Headshot"}}}}},
              {{"name", "Chest"},
               {"layer", 13},
               {"position", {0, 1.2, 0}},
               {"components", {{{"type", "SphereCollider"}, {"radius", 0.25}}, {{"type", "HitZone"}}}}}}}};
    }
    static json Waypoint(const std::string& name, json position, std::vector<std::string> wave = {},
                         json children = json::array()) {
        json o = {{"name", name}, {"position", position}, {"children", children}};
        if (!wave.empty()) {
            json list = json::array();
            for (const std::string& n : wave) list.push_back("/" + n);
            o["components"] = {{{"type", "SpawnTrigger"}, {"npcsToTrigger", list}}};
        }
        return o;
    }

    /// The level scene as scene data. Objects are looked up by name; tests may edit the list before
    /// loading it.
    json LevelObjects() {
        json managers = {
            {"name", "Managers"},
            {"components",
             {{{"type", "Prefs"}, {"defaultSensi", 0.5}},
              {{"type", "LevelLoader"}, {"totalLevels", kTotalLevels}, {"firstLevelIndex", kFirstLevelIndex}},
              {{"type", "LoadingScreenManager"}, {"loadingScreenTemplate", "templates/LoadingOverlay"}},
              {{"type", "AudioManager"},
               {"musicSource", "/Managers/Music"},
               {"soundsSource", "/Managers/Sounds"},
               {"btnSound", "Audio/Click"}},
              {{"type", "AdsManager"}, {"appKey", "mission-test-key"}}}},
            {"children",
             {{{"name", "Music"},
               {"components",
                {{{"type", "AudioSource"}, {"clip", "Audio/Music"}, {"loop", true}, {"playOnAwake", true}}}}},
              {{"name", "Sounds"}, {"components", {{{"type", "AudioSource"}, {"playOnAwake", false}}}}}}}};
        // The shipped player rig, its input off the keyboard and its view turning at once. The assault
        // rifle is listed first and drawn, so drawing the pistol (weapon number 1) shows that the gun's
        // own number is used.
        const engine::Result<json> rig = testsupport::PlayerRigObject(
            *world,
            {{"FPS Player:InputLocks.readKeyboard", false},
             {"Look Pivot:LookController.smooth", false},
             {"FPS Player/Weapons:PlayerArsenal.weaponOrder",
              {"FPS Player/Weapons/AssaultRifle", "FPS Player/Weapons/Pistol", "FPS Player/Weapons/SMG",
               "FPS Player/Weapons/Shotgun", "FPS Player/Weapons/SniperRifle"}},
             {"FPS Player/Weapons:PlayerArsenal.currentWeapon", 0},
             {GunField("AssaultRifle", "bulletsPerClip"), 30},
             {GunField("AssaultRifle", "bulletsToReload"), 30},
             {GunField("AssaultRifle", "ammo"), 90},
             {GunField("AssaultRifle", "damage"), 30},
             {GunField("Pistol", "bulletsPerClip"), 12},
             {GunField("Pistol", "bulletsToReload"), 12},
             {GunField("Pistol", "ammo"), 24},
             {GunField("Pistol", "damage"), 25},
             {GunField("Pistol", "inaccuracy"), 2.0},
             {GunField("Pistol", "reloadTime"), 1.0}});
        EXPECT_TRUE(rig.Ok()) << rig.Error();
        json hud = {{"name", "GameUI"},
                    {"components",
                     {{{"type", "GameUI"},
                       {"pauseScreenTemplate", "templates/PauseScreen"},
                       {"playerHPTxt", "/GameUI/HP"},
                       {"playerHPImg", "/GameUI/HPIcon"},
                       {"ammoTxt", "/GameUI/Ammo"}}}},
                    {"children",
                     {TextObject("HP", "100"),
                      {{"name", "HPIcon"}, {"components", {{{"type", "Image"}}}}},
                      TextObject("Ammo", "0/0"),
                      {{"name", "PauseBtn"}}}}};
        // Three waypoints; the first and the last carry the waves. The trigger below the middle one is a
        // grandchild of the route and no wave.
        json route = {
            {"name", "PlayerWaypoints"},
            {"components", {{{"type", "WaypointRoute"}}}},
            {"children",
             {Waypoint("WP0", {0, 1, 1}, {"Wave0A", "Wave0B", "Wave0C"}),
              Waypoint("WP1", {0, 1, 2}, {},
                       {{{"name", "Decoy"},
                         {"components", {{{"type", "SpawnTrigger"}, {"npcsToTrigger", {"/Stray"}}}}}}}),
              Waypoint("WP2", {0, 1, 3}, {"Wave1A", "Wave1B"})}}};
        json roster = {{"name", "NPC Manager"}, {"components", {{{"type", "NpcRoster"}}}}};
        json reserve = {{"name", "Reserve"}, {"active", false}, {"children", {Npc("Benched", {9, 0, 10})}}};
        json mission = {{"name", "Mission"},
                        {"components",
                         {{{"type", "PlayerAutoMovement"}},
                          {{"type", "LevelManager"},
                           {"levelClearScreenTemplate", "templates/LevelClearScreen"},
                           {"levelFailScreenTemplate", "templates/LevelFailScreen"},
                           {"popupTemplate", "templates/Popup"},
                           {"startingInfoHeading", "WELCOME"},
                           {"startingInfoMsg", "Shoot them all."},
                           {"gameEndHeading", "ALL CLEAR"},
                           {"gameEndMsg", "Every mission done."},
                           {"moreGamesLink", kMoreGamesLink}}}}};
        return json::array({managers, rig.ValueOr(json::object()), hud, route, roster,
                            Npc("Wave0A", {-3, 0, 10}), Npc("Wave0B", {0, 0, 10}, 2, 200.0f),
                            Npc("Wave0C", {3, 0, 10}), Npc("Wave1A", {-2, 0, 14}), Npc("Wave1B", {2, 0, 14}),
                            Npc("Stray", {6, 0, 10}), Npc("Friendly", {-6, 0, 10}, 1, 1000.0f), reserve,
                            mission});
    }

    /// Loads `objects` as the running scene number `sceneNumber` (not stepped: everything is woken,
    /// nothing has started) and takes the handles below.
    void Load(json objects, int sceneNumber = kMiddleLevelScene) {
        ASSERT_TRUE(testsupport::Succeeded(world->LoadSceneFromData(
            {{"kind", "scene"}, {"objects", std::move(objects)}}, "Level", sceneNumber)));
        engine::GameObject* m = world->Find("Mission");
        ASSERT_TRUE(m);
        lm = m->GetComponent<mission::LevelManager>();
        walk = m->GetComponent<player::PlayerAutoMovement>();
        engine::GameObject* p = world->Find("FPS Player");
        pc = p ? p->GetComponent<kit::PlayerCharacter>() : nullptr;
        locks = p ? p->GetComponent<kit::InputLocks>() : nullptr;
        engine::GameObject* lp = world->Find("Look Pivot");
        look = lp ? lp->GetComponent<kit::LookController>() : nullptr;
        engine::GameObject* ws = world->Find("Weapons");
        arsenal = ws ? ws->GetComponent<kit::PlayerArsenal>() : nullptr;
        pistol = GunNamed("Pistol");
        rifle = GunNamed("AssaultRifle");
        engine::GameObject* hudObject = world->Find("GameUI");
        hud = hudObject ? hudObject->GetComponent<mission::GameUI>() : nullptr;
        ASSERT_TRUE(lm && walk);
    }
    void LoadLevel(int sceneNumber = kMiddleLevelScene) { Load(LevelObjects(), sceneNumber); }

    /// The gun on the weapon object `name` (found inactive too).
    kit::GunComponent* GunNamed(const std::string& name) const {
        for (kit::GunComponent* g : world->FindObjectsOfType<kit::GunComponent>(true))
            if (g->gameObject().Name() == name) return g;
        return nullptr;
    }
    kit::NpcBrain* Brain(const std::string& name) const {
        for (kit::NpcBrain* b : world->FindObjectsOfType<kit::NpcBrain>(true))
            if (b->gameObject().Name() == name) return b;
        return nullptr;
    }
    kit::HitZone* Zone(const std::string& npc, const std::string& zone) const {
        kit::NpcBrain* b = Brain(npc);
        if (!b) return nullptr;
        const engine::Transform* t = b->transform().Find(zone);
        return t ? t->gameObject().GetComponent<kit::HitZone>() : nullptr;
    }

    /// One bullet of the player's as the gun delivers it: `amount` through the zone (before the zone's
    /// multiplier), the player's own non-explosive damage.
    void Shoot(const std::string& npc, const std::string& zone, float amount = 37.0f) {
        kit::HitZone* z = Zone(npc, zone);
        ASSERT_TRUE(z) << npc << "/" << zone;
        kit::DamageInfo info;
        info.amount = amount;
        info.fromPlayer = true;
        info.explosive = false;
        info.direction = {0.0f, 0.0f, 1.0f};
        info.source = pc ? &pc->gameObject() : nullptr;
        z->ApplyDamage(info);
    }
    /// Body shots until the NPC is dead.
    void KillByBody(const std::string& npc) {
        kit::NpcBrain* b = Brain(npc);
        kit::NpcHealth* h = b ? b->GetComponent<kit::NpcHealth>() : nullptr;
        ASSERT_TRUE(h) << npc;
        for (int i = 0; i < 100 && !h->IsDead(); ++i) Shoot(npc, "Chest");
        ASSERT_TRUE(h->IsDead()) << npc;
    }
    bool IsDead(const std::string& npc) const {
        kit::NpcBrain* b = Brain(npc);
        const kit::NpcHealth* h = b ? b->GetComponent<kit::NpcHealth>() : nullptr;
        return h && h->IsDead();
    }

    /// Runs frames until `seconds` of game time have passed since now (at most 60 s of real time).
    void RunGameSeconds(double seconds) {
        const double until = world->time.GameTimeExact() + seconds;
        for (int i = 0; i < 3600 && world->time.GameTimeExact() < until - 1e-9; ++i) world->Step();
    }
    /// Runs the start (the first frame, the covered 2 s and the first leg of the walk), then shows every
    /// wave, as walking into the triggers would: the player shoots only NPCs on screen.
    void PlayPastStart() {
        RunGameSeconds(3.0);
        const math::Vector3 at = pc ? pc->transform().Position() : math::Vector3{0.0f};
        for (kit::SpawnTrigger* t : world->FindObjectsOfType<kit::SpawnTrigger>(true)) t->Trigger(at);
    }

    template <class T>
    std::vector<T*> All() const {
        return world->FindObjectsOfType<T>();
    }
    template <class T>
    T* Only() const {
        auto all = All<T>();
        EXPECT_EQ(all.size(), 1u) << "expected exactly one";
        return all.size() == 1 ? all.front() : nullptr;
    }
    static std::string TextOf(const engine::Ref<ui::Text>& t) { return t ? t->text : "<no text>"; }
    static bool Shown(const engine::Ref<ui::Button>& b) { return b && b->gameObject().IsActiveInHierarchy(); }
    /// How often the click has been played so far.
    int Clicks() {
        int n = 0;
        if (audio::SilentBackend* s = audioSystem->Silent())
            for (const auto& r : s->Played())
                if (r.clip == click) ++n;
        return n;
    }
    float MusicVolume() const {
        menus::AudioManager* am = menus::AudioManager::Instance();
        return am && am->musicSource ? am->musicSource->volume : -1.0f;
    }
    int LoadingOverlays() const {
        int n = 0;
        world->ForEachObject(
            [&](engine::GameObject& go) { n += go.Name() == "LoadingOverlay" && !go.IsPendingDestroy(); });
        return n;
    }
    bool LevelClearedInStore(int levelIdx) {
        return Store().GetInt("IsClearedLevelNumber" + std::to_string(levelIdx), 0) == 1;
    }
    bool LevelUnlockedInStore(int levelIdx) {
        return Store().GetInt("IsUnlockedLevelNumber" + std::to_string(levelIdx), 0) == 1;
    }
    bool HasErrorContaining(const std::string& fragment) const { return world->log.Contains(fragment, true); }
    /// Every error line so far, for failure messages.
    std::string Errors() const {
        std::string out;
        for (const auto& e : world->log.Entries())
            if (e.isError) out += e.text + "\n";
        return out;
    }

    testsupport::TempDir tmp{"mission"};
    const std::filesystem::path dir = tmp.path;
    std::unique_ptr<engine::World> world;
    device::Device* device = nullptr;
    ads::AdSdk* sdk = nullptr;
    audio::AudioSystem* audioSystem = nullptr;
    const audio::AudioClip* click = nullptr;
    const state::Level* levelRecords[kTotalLevels] = {};

    mission::LevelManager* lm = nullptr;
    player::PlayerAutoMovement* walk = nullptr;
    kit::PlayerCharacter* pc = nullptr;
    kit::InputLocks* locks = nullptr;
    kit::LookController* look = nullptr;
    kit::PlayerArsenal* arsenal = nullptr;
    kit::GunComponent* pistol = nullptr;
    kit::GunComponent* rifle = nullptr;
    mission::GameUI* hud = nullptr;
};

}  // namespace missiontest
