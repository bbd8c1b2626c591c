// The whole game as a player meets it: the shipped content, the game's registration and platform,
// a fresh data folder and a fixed seed; the levels played by the autopilot (or by a finger of the
// test) and the menus gone through by the tour, through the UI only.

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "app/MenuPilot.h"
#include "menus/common/PopupHandler.h"
#include "mission/Controls.h"
#include "mission/GameUI.h"
#include "mission/LevelManager.h"
#include "platform/device/Device.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/ui/EventSystem.h"
#include "state/Level.h"
#include "state/Weapon.h"
#include "state/WeaponsInfo.h"

namespace e2e {
namespace {

int Count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

const state::Level* LevelRecord(engine::World& w, int number) {
    return w.resources.Load<state::Level>("Data/Levels/Level" + std::to_string(number));
}

const state::Weapon* WeaponByName(engine::World& w, const std::string& name, int* number) {
    const auto* info = w.resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    for (std::size_t n = 0; info && n < info->weapons.size(); ++n)
        if (info->weapons[n] && info->weapons[n]->weaponName == name) {
            *number = int(n);
            return info->weapons[n];
        }
    return nullptr;
}

/// A finger that empties the drawn gun at the wall behind the player's start: once the player's input
/// is on it drags the view round to face the wall (the way a touch drag reaches the look), then holds
/// the touch fire button down through the UI and keeps it down (pressing again should the button let
/// go), and lets go once magazine and reserve are empty.
class WallFinger : public engine::Component {
public:
    static constexpr int kFinger = 5;
    float wallYaw = 180.0f;  // the start faces +Z; the wall behind lies at -Z
    std::string gunName;     // the gun to empty: the finger waits until the mission has drawn it
    bool fireSeenHeld = false;
    bool emptied = false;
    int presses = 0;

protected:
    int ExecutionOrder() const override { return -600; }
    void Update() override {
        engine::GameObject* go = world().Find("FPS Player");
        kit::PlayerCharacter* pc = go ? go->GetComponent<kit::PlayerCharacter>() : nullptr;
        kit::InputLocks* locks = pc ? pc->Locks() : nullptr;
        kit::LookController* look = pc ? pc->Look() : nullptr;
        ui::EventSystem& es = ui::EventSystem::Of(world());
        if (!locks || !look || !locks->IsActiveAndEnabled() || !(world().time.DeltaTime() > 0.0f)) return;
        auto* controls = dynamic_cast<mission::Controls*>(locks->TouchButtons());
        if (controls && controls->FireBtnHeld()) fireSeenHeld = true;
        kit::GunComponent* gun = pc->Arsenal() ? pc->Arsenal()->CurrentGun() : nullptr;
        if (!gun || gun->gameObject().Name() != gunName) return;
        if (gun->BulletsLeft() == 0 && gun->Ammo() == 0) {
            emptied = true;
            if (es.IsPointerDown(kFinger)) es.Release(kFinger);
            return;
        }
        const float dYaw = math::DeltaAngle(look->yaw, wallYaw);
        const float dPitch = -look->pitch;
        const float step = 360.0f * world().time.DeltaTime();
        const float len = std::sqrt(dYaw * dYaw + dPitch * dPitch);
        const float k = len > step ? step / len : 1.0f;
        if (len > 0.01f) locks->FeedLook(dYaw * k / look->sensitivity, -dPitch * k / look->sensitivity);
        if (std::fabs(dYaw) > 45.0f) return;  // turned away from the soldiers: the wall is ahead
        if (!es.IsPointerDown(kFinger)) {
            es.PressPath("/Controls/FireBtn", kFinger);
            ++presses;
        }
    }
};

}  // namespace

// ---- a level played ----

TEST_F(GameTest, TheAutopilotClearsLevel1AndTheStoreHoldsWhatTheTranscriptCounted) {
    StartGame();
    Prefs().SetCurrentCash(75);
    const state::Level* record = LevelRecord(*world, 1);
    ASSERT_TRUE(record);

    app::TourOptions o;
    o.visitShop = false;
    o.retries = 0;
    ASSERT_EQ(Tour(o), 0) << Text();

    const std::vector<std::string> lines = Lines();
    const int headshots = Count(lines, "] headshot on ");
    EXPECT_GT(headshots, 0) << "the reward for headshots is not put to the test\n" << Text();
    const int earned = record->clearReward + record->rewardPerHeadshot * headshots;
    EXPECT_EQ(Count(lines, "] mission cleared"), 1) << Text();
    EXPECT_EQ(Count(lines, "level 1: cleared, +" + std::to_string(earned) + " coins"), 1) << Text();
    EXPECT_EQ(Count(lines, "] coins stored: " + std::to_string(75 + earned)), 1) << Text();

    // A restart of the game finds it in the data folder.
    StartGame();
    EXPECT_EQ(Prefs().CurrentCash(), 75 + earned);
    EXPECT_TRUE(Prefs().IsLevelCleared(0));
    EXPECT_TRUE(Prefs().IsLevelUnlocked(1));
    EXPECT_FALSE(Prefs().IsLevelCleared(1));
    EXPECT_FALSE(Prefs().IsLevelUnlocked(2));
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameTest, TheSameSeedPlaysTheSameTour) {
    std::vector<std::string> runs[2];
    for (auto& run : runs) {
        world.reset();
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        StartGame();
        const long before = std::ftell(transcript);
        app::TourOptions o;
        o.visitShop = false;
        EXPECT_EQ(Tour(o), 0);
        const std::vector<std::string> all = Lines();
        long at = 0;
        for (const std::string& l : all) {
            if (at >= before) run.push_back(l);
            at += long(l.size()) + 1;
        }
    }
    EXPECT_GT(runs[0].size(), 10u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(GameTest, APlayerWhoCannotFireIsKilled) {
    StartGame();
    Prefs().SetCurrentCash(75);
    app::TourOptions o;
    o.autopilot = false;
    o.retries = 0;
    EXPECT_EQ(Tour(o), 3) << Text();

    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(Count(lines, "] mission failed: You were killed by the enemies!"), 1) << Text();
    EXPECT_EQ(Count(lines, "level 1: failed: You were killed by the enemies!"), 1) << Text();
    EXPECT_EQ(Count(lines, "] headshot on "), 0) << Text();
    EXPECT_EQ(Count(lines, "result: home (giving up on level 1)"), 1) << Text();
    EXPECT_EQ(world->ActiveScene().Name(), "MainMenu");
    EXPECT_EQ(Prefs().CurrentCash(), 75);
    EXPECT_FALSE(Prefs().IsLevelCleared(0));
    EXPECT_FALSE(Prefs().IsLevelUnlocked(1));
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameTest, AGunEmptiedAtAWallRunsOutOfAmmoAndStoresNothing) {
    StartGame();
    Prefs().SetCurrentCash(40);
    // An automatic gun, so that holding the button empties it. The soldiers kill a player who does
    // not shoot back in some ten seconds, and emptying the whole reserve takes longer: the record
    // (which the mission gives the gun from) is cut to a third of a magazine in reserve.
    Prefs().SetHasWeaponStatus(1, true);
    Prefs().SetSelectedWeapon(1);
    auto* smg = world->resources.Load<state::Weapon>("Data/Weapons/SMG");
    ASSERT_TRUE(smg);
    smg->ammo = smg->magazineSize / 3;
    engine::GameObject* hand = world->CreateGameObject("Finger");
    world->DontDestroyOnLoad(hand);
    WallFinger* finger = hand->AddComponent<WallFinger>();
    finger->gunName = smg->Name();

    app::TourOptions o;
    o.autopilot = false;
    o.retries = 0;
    EXPECT_EQ(Tour(o), 3) << Text();

    const std::vector<std::string> lines = Lines();
    EXPECT_TRUE(finger->emptied);
    EXPECT_TRUE(finger->fireSeenHeld) << "the touch fire button never saw the finger";
    EXPECT_EQ(Count(lines, "] mission failed: You ran out of ammo!"), 1) << Text();
    EXPECT_EQ(Count(lines, "level 1: failed: You ran out of ammo!"), 1) << Text();
    EXPECT_EQ(Count(lines, "] headshot on "), 0) << Text();
    EXPECT_EQ(Count(lines, " cleared; "), 0) << "the wall was not what the gun hit\n" << Text();
    EXPECT_EQ(Count(lines, "] result: nothing earned"), 1) << Text();
    EXPECT_EQ(Prefs().CurrentCash(), 40);
    EXPECT_FALSE(Prefs().IsLevelCleared(0));
    EXPECT_FALSE(Prefs().IsLevelUnlocked(1));
    EXPECT_EQ(Errors(), "");
}

// ---- the player's weapon ----

namespace {

/// Level 1 from a fresh save (the pistol owned and selected, the briefing seen), run until the
/// mission has drawn the weapon and handed the input to the player.
kit::PlayerArsenal* StartLevel1(engine::World& w, state::Prefs& prefs) {
    prefs.SetIsStartPopupShown(true);
    state::LevelLoader::Instance()->LoadLevel(0);
    w.RunSeconds(4.0);
    engine::GameObject* go = w.Find("FPS Player");
    kit::PlayerCharacter* pc = go ? go->GetComponent<kit::PlayerCharacter>() : nullptr;
    return pc ? pc->Arsenal() : nullptr;
}

}  // namespace

TEST_F(GameTest, SwitchTapsOnAFreshSaveNeverDrawAWeaponNotBought) {
    StartGame();
    kit::PlayerArsenal* arsenal = StartLevel1(*world, Prefs());
    ASSERT_TRUE(arsenal);
    ASSERT_GE(arsenal->weaponOrder.size(), 5u) << "the player template lists every gun of the game";
    kit::GunComponent* pistol = arsenal->CurrentGun();
    ASSERT_TRUE(pistol);
    ASSERT_EQ(pistol->gameObject().Name(), "Pistol");
    auto* hud = world->Find("GameUI")->GetComponent<mission::GameUI>();
    ui::EventSystem& es = ui::EventSystem::Of(*world);
    for (int tap = 0; tap < 4; ++tap) {
        es.ClickPath("/Controls/SwitchBtn");
        world->RunSeconds(1.0);
        EXPECT_EQ(arsenal->CurrentGun(), pistol) << "tap " << tap;
    }
    EXPECT_EQ(hud->ammoTxt->text,
              std::to_string(pistol->BulletsLeft()) + "/" + std::to_string(pistol->Ammo()));
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameTest, TheBriefingTellsTheStartingWeaponsWayToFire) {
    StartGame();
    kit::PlayerArsenal* arsenal = StartLevel1(*world, Prefs());
    ASSERT_TRUE(arsenal && arsenal->CurrentGun());
    const bool semiAuto = arsenal->CurrentGun()->semiAuto;
    const auto* lm = world->FindObjectOfType<mission::LevelManager>();
    ASSERT_TRUE(lm);
    // A semi-automatic gun fires once per tap: holding the button does nothing more.
    if (semiAuto) {
        EXPECT_EQ(lm->startingInfoMsg.find("hold FIRE"), std::string::npos) << lm->startingInfoMsg;
    }
    EXPECT_NE(lm->startingInfoMsg.find("FIRE"), std::string::npos) << "the briefing says how to fire";
}

// ---- the tour ----

namespace {

/// The tour's own lines: everything but the mission reporter's time-stamped ones.
std::vector<std::string> Steps(const std::vector<std::string>& lines) {
    std::vector<std::string> steps;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] != '[') steps.push_back(l);
    return steps;
}

}  // namespace

TEST_F(GameTest, TheTourGoesThroughTwoLevelsAndTheShopAndTheStoreHoldsWhatItPrinted) {
    StartGame();
    // Enough coins that the two clear rewards alone pay for the first weapon in the shop.
    const int start = 300;
    Prefs().SetCurrentCash(start);

    app::TourOptions o;
    o.levels = 2;
    ASSERT_EQ(Tour(o), 0) << Text();
    EXPECT_EQ(world->ActiveScene().Name(), "LevelSelection");
    const std::vector<std::string> lines = Lines();

    // The round, as the steps say it.
    std::string steps;
    for (const std::string& s : Steps(lines)) steps += s + "\n";
    const std::regex round(
        "main menu: play\n"
        "level selection: level 1 \\(furthest\\)\n"
        "level selection: play level 1\n"
        "mission briefing: got it\n"
        "level 1: cleared, [^\n]*\n"
        "result: next\n"
        "level selection: weapons\n"
        "(shop: [^\n]*\n)*shop: back\n"
        "level selection: level 2 \\(furthest\\)\n"
        "level selection: play level 2\n"
        "level 2: cleared, [^\n]*\n"
        "result: next\n"
        "level selection: weapons\n"
        "(shop: [^\n]*\n)*shop: back\n");
    EXPECT_TRUE(std::regex_search(steps, round)) << steps;

    // Every figure the tour printed, followed through: the coins after each level and each purchase.
    const std::regex cleared(
        R"(^level (\d+): cleared, \+(\d+) coins \(clear (\d+), (\d+) headshots (\d+)\), coins (\d+)$)");
    const std::regex bought(R"(^shop: bought (.+) for (\d+) \(coins (\d+) -> (\d+)\)$)");
    const std::regex equipped(R"(^shop: equipped (.+)$)");
    const std::regex stored(R"(^\[.*\] coins stored: (\d+)$)");
    long long coins = start;
    int levels = 0, purchases = 0, headshots = 0, storedSeen = -1;
    std::string lastEquipped;
    std::smatch m;
    for (const std::string& l : lines) {
        if (l.find("] headshot on ") != std::string::npos) ++headshots;
        if (std::regex_match(l, m, stored)) storedSeen = std::stoi(m[1]);
        if (std::regex_match(l, m, cleared)) {
            ++levels;
            const int number = std::stoi(m[1]);
            const state::Level* record = LevelRecord(*world, number);
            ASSERT_TRUE(record) << l;
            EXPECT_EQ(number, levels) << l;
            EXPECT_EQ(std::stoi(m[3]), record->clearReward) << l;
            EXPECT_EQ(std::stoi(m[4]), headshots)
                << "headshots the reporter counted in level " << number << "\n"
                << l;
            EXPECT_EQ(std::stoi(m[5]), record->rewardPerHeadshot * headshots) << l;
            EXPECT_EQ(std::stoi(m[2]), std::stoi(m[3]) + std::stoi(m[5])) << l;
            coins += std::stoi(m[2]);
            EXPECT_EQ(std::stoll(m[6]), coins) << l;
            EXPECT_EQ(storedSeen, coins) << "the reporter's stored coins before " << l;
            headshots = 0;
        }
        if (std::regex_match(l, m, bought)) {
            ++purchases;
            int number = -1;
            const state::Weapon* w = WeaponByName(*world, m[1], &number);
            ASSERT_TRUE(w) << l;
            EXPECT_EQ(std::stoi(m[2]), w->price) << l;
            EXPECT_EQ(std::stoll(m[3]), coins) << l;
            coins -= w->price;
            EXPECT_EQ(std::stoll(m[4]), coins) << l;
            EXPECT_TRUE(Prefs().HasWeapon(number)) << l;
        }
        if (std::regex_match(l, m, equipped)) lastEquipped = m[1];
    }
    EXPECT_EQ(levels, 2) << Text();
    EXPECT_GE(purchases, 1) << Text();
    ASSERT_FALSE(lastEquipped.empty()) << Text();

    // The store, read by a restarted game.
    StartGame();
    EXPECT_EQ(Prefs().CurrentCash(), coins);
    int number = -1;
    ASSERT_TRUE(WeaponByName(*world, lastEquipped, &number)) << lastEquipped;
    EXPECT_EQ(Prefs().SelectedWeapon(), number);
    EXPECT_TRUE(Prefs().IsLevelCleared(0));
    EXPECT_TRUE(Prefs().IsLevelCleared(1));
    EXPECT_TRUE(Prefs().IsLevelUnlocked(2));
    EXPECT_FALSE(Prefs().IsLevelCleared(2));
    EXPECT_FALSE(Prefs().IsLevelUnlocked(3));
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameTest, TheWeaponWarningIsAnsweredStartAndTheLevelBegins) {
    StartGame();
    // Levels 1 and 2 behind the player, the pistol still equipped: level 3 calls for more.
    for (int i = 0; i < 2; ++i) {
        Prefs().MarkLevelClear(i);
        Prefs().SetLevelUnlockStatus(i + 1, true);
    }
    const state::Level* record = LevelRecord(*world, 3);
    ASSERT_TRUE(record && record->recommendedWeapon);

    app::TourOptions o;
    o.retries = 0;
    o.visitShop = false;
    const int rc = Tour(o);
    EXPECT_TRUE(rc == 0 || rc == 3) << Text();

    std::string steps;
    for (const std::string& s : Steps(Lines())) steps += s + "\n";
    const std::string expected =
        "main menu: play\nlevel selection: level 3 (furthest)\nlevel selection: play level 3\n"
        "weapon warning: play anyway (Pistol equipped, " +
        record->recommendedWeapon->weaponName + " recommended)\n";
    EXPECT_NE(steps.find(expected), std::string::npos) << steps;
    EXPECT_EQ(Count(Lines(), "] mission Level3: "), 1) << Text();
    EXPECT_EQ(Count(Lines(), "level 3: "), 1) << Text();
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameTest, ClearingTheLastLevelClosesTheGameEndMessageAndGoesOn) {
    StartGame();
    for (int i = 0; i < 4; ++i) {
        Prefs().MarkLevelClear(i);
        Prefs().SetLevelUnlockStatus(i + 1, true);
    }
    Prefs().SetHasWeaponStatus(3, true);
    Prefs().SetSelectedWeapon(3);
    Prefs().SetCurrentCash(20);

    app::TourOptions o;
    o.retries = 0;
    o.visitShop = false;
    ASSERT_EQ(Tour(o), 0) << Text();

    std::string steps;
    for (const std::string& s : Steps(Lines())) steps += s + "\n";
    const std::regex end(
        "level selection: play level 5\n"
        "weapon warning: play anyway [^\n]*\n"
        "mission briefing: got it\n"
        "all missions clear: close\n"
        "level 5: cleared, \\+(\\d+) coins [^\n]*, coins (\\d+)\n"
        "result: next\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(steps, m, end)) << steps;
    EXPECT_EQ(world->ActiveScene().Name(), "LevelSelection");
    // What the screen said was earned is what the store gained.
    EXPECT_EQ(std::stoi(m[2]), 20 + std::stoi(m[1])) << Text();
    EXPECT_EQ(Prefs().CurrentCash(), 20 + std::stoi(m[1]));
    EXPECT_EQ(state::LevelLoader::Instance()->LevelsCleared(), 5);
    EXPECT_TRUE(Prefs().IsGameEndPopupShown());
    EXPECT_TRUE(world->GetService<device::Device>()->Recorder()->Opened().empty()) << "a link was opened";
    EXPECT_EQ(Errors(), "");
}

TEST_F(GameTest, AnUnlockedTileOffTheScreenIsScrolledToAsAPlayerWould) {
    StartGame();
    // Levels 1 and 5 open, 2 to 4 locked: the strip opens on level 1 and level 5 lies off the screen.
    Prefs().SetLevelUnlockStatus(4, true);

    app::TourOptions o;
    o.retries = 0;
    o.visitShop = false;
    o.autopilot = false;
    o.maxSeconds = 120;
    const int rc = Tour(o);
    EXPECT_NE(rc, 1) << Text();

    std::string steps;
    for (const std::string& s : Steps(Lines())) steps += s + "\n";
    EXPECT_NE(steps.find("main menu: play\nlevel selection: scroll to level 5\n"), std::string::npos)
        << steps;
    EXPECT_NE(steps.find("level selection: level 5 (furthest)\nlevel selection: play level 5\n"),
              std::string::npos)
        << steps;
    EXPECT_EQ(Count(Lines(), "] mission Level5: "), 1) << Text();
}

// ---- a tour that cannot go on ----

TEST_F(GameTest, BadTourOptionsAndContentWithoutLevelsAreRefusedWithAReason) {
    StartGame();
    struct Case {
        int levels;
        int retries;
        double speed;
        const char* says;
    } cases[] = {
        {0, 2, 0.0, "levels must be at least 1, got 0"},
        {-3, 2, 0.0, "levels must be at least 1, got -3"},
        {1, -1, 0.0, "retries must be at least 0, got -1"},
        {1, 2, -2.0, "the speed at least 0"},
    };
    for (const Case& c : cases) {
        app::TourOptions o;
        o.levels = c.levels;
        o.retries = c.retries;
        o.speed = c.speed;
        EXPECT_EQ(Tour(o), 2) << c.says;
        EXPECT_NE(Text().find(c.says), std::string::npos) << Text();
    }
    EXPECT_EQ(world->time.FrameCount(), 0) << "a refused tour ran frames";

    world = std::make_unique<engine::World>();  // nothing loaded: no level loader
    world->log.SetEcho(false);
    EXPECT_EQ(Tour({}), 2);
    EXPECT_NE(Text().find("no level loader with levels"), std::string::npos) << Text();
}

TEST_F(GameTest, AScreenTheTourCannotGetPastEndsItAsStuckInsteadOfHanging) {
    StartGame();
    world->Step();
    // The back key brings up the exit confirmation over the main menu: the tour answers neither.
    world->GetService<device::Device>()->Recorder()->PressBack();
    world->Step();
    ASSERT_TRUE(world->Find("/Popup")) << "no exit confirmation";

    EXPECT_EQ(Tour({}), 1) << Text();
    EXPECT_NE(Text().find("tour: stuck on MainMenu: waited 30 s for a way past the popup"), std::string::npos)
        << Text();
    EXPECT_EQ(world->GetService<device::Device>()->Recorder()->QuitRequests(), 0);
    EXPECT_EQ(world->ActiveScene().Name(), "MainMenu");
}

}  // namespace e2e
