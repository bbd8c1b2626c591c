// The sequences that frame a mission: the covered start and the once-only first-mission message, the
// cleared and failed end sequences, the once-only game-end message and its three buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MissionTestSupport.h"

namespace missiontest {
namespace {

class LevelManagerSequencesTest : public MissionTest {
public:
    void SkipFirstMissionMessage() { Store().SetInt("StartPopupShown", 1); }
    void ClearEveryWave() {
        for (const char* npc : {"Wave0A", "Wave0B", "Wave0C", "Wave1A", "Wave1B"}) KillByBody(npc);
        ASSERT_TRUE(lm->IsMissionConcluded());
    }
    /// Steps frames until `done` holds, for at most `realSeconds`; true when it came to hold.
    bool RunUntil(const std::function<bool()>& done, double realSeconds) {
        for (int i = 0; i < int(realSeconds * 60.0) + 1; ++i) {
            if (done()) return true;
            world->Step();
        }
        return done();
    }
    /// Steps until the game freezes and returns the game seconds it took.
    double GameSecondsUntilFrozen(double maxRealSeconds = 5.0) {
        const double from = world->time.GameTimeExact();
        EXPECT_TRUE(RunUntil([this] { return world->time.TimeScale() == 0.0f; }, maxRealSeconds))
            << "never frozen";
        return world->time.GameTimeExact() - from;
    }
    static void Click(const engine::Ref<ui::Button>& b) {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->gameObject().IsActiveInHierarchy()) << b->gameObject().Path() << " is hidden";
        b->onClick.Invoke();
    }
    int RootIndex(const engine::GameObject& go) const {
        const auto& roots = world->ActiveScene().Roots();
        return int(std::find(roots.begin(), roots.end(), &go) - roots.begin());
    }
    const std::vector<std::string>& Opened() { return device->Recorder()->Opened(); }
};

constexpr double kFrame = 1.0 / 60.0;

TEST_F(LevelManagerSequencesTest, TheFirstMissionEverShowsTheMessageOnceWithGameTimeFrozen) {
    LoadLevel();
    world->Step();  // the start sequence's first steps
    const double start = world->time.GameTimeExact();
    EXPECT_EQ(LoadingOverlays(), 1);
    EXPECT_FALSE(locks->IsEnabled()) << "no input during the covered start";

    // 2 seconds of game time: input back on, the music lowered, the overlay gone.
    while (!locks->IsEnabled() && world->time.GameTimeExact() - start < 3.0) {
        EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
        world->Step();
    }
    EXPECT_NEAR(world->time.GameTimeExact() - start, 2.0, kFrame + 1e-6);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.2f);
    EXPECT_EQ(LoadingOverlays(), 0);
    EXPECT_TRUE(All<menus::PopupHandler>().empty());
    EXPECT_EQ(Store().GetInt("StartPopupShown", 0), 0);

    // 0.5 seconds later: frozen, the message up with one "GOT IT" button and no close button, and the
    // flag stored at once.
    EXPECT_NEAR(GameSecondsUntilFrozen(), 0.5, kFrame + 1e-6);
    menus::PopupHandler* popup = Only<menus::PopupHandler>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(TextOf(popup->headingTxt), "WELCOME");
    EXPECT_EQ(TextOf(popup->msgTxt), "Shoot them all.");
    EXPECT_EQ(TextOf(popup->positiveBtnTxt), "GOT IT");
    EXPECT_TRUE(Shown(popup->positiveBtn));
    EXPECT_FALSE(Shown(popup->negativeBtn));
    EXPECT_FALSE(Shown(popup->closeBtn));
    EXPECT_EQ(Store().GetInt("StartPopupShown", 0), 1);
    ASSERT_TRUE(popup->dim);
    ASSERT_EQ(popup->dim->raycastHoles.size(), 1u) << "modal, but for one button";
    EXPECT_EQ(popup->dim->raycastHoles[0].Get(), world->Find("/GameUI/PauseBtn"));

    // The game waits for the player, however long.
    const double frozenAt = world->time.GameTimeExact();
    world->RunSeconds(3.0);
    EXPECT_EQ(world->time.GameTimeExact(), frozenAt);
    EXPECT_EQ(world->time.TimeScale(), 0.0f);
    EXPECT_EQ(arsenal->currentWeapon, 0) << "the draw started but stands still";

    const int clicks = Clicks();
    Click(popup->positiveBtn);
    world->Step();
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(world->time.TimeScale(), 1.0f);
    EXPECT_TRUE(All<menus::PopupHandler>().empty()) << "GOT IT destroys the popup";
    RunGameSeconds(1.0);
    EXPECT_EQ(arsenal->currentWeapon, 1) << "the weapon drawn once time runs";
    EXPECT_EQ(walk->currentWaypoint, 1) << "the walk to the first wave ran";

    // The next mission, after a restart of the game: no message, time never stops.
    MakeWorld();
    LoadLevel();
    for (int i = 0; i < 240; ++i) {
        world->Step();
        ASSERT_EQ(world->time.TimeScale(), 1.0f) << "frame " << i;
    }
    EXPECT_TRUE(All<menus::PopupHandler>().empty());
    EXPECT_EQ(arsenal->currentWeapon, 1);
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
}

TEST_F(LevelManagerSequencesTest, WithoutAPopupTemplateTheFirstMessageIsSkippedAndTimeRunsOn) {
    json objects = LevelObjects();
    for (json& o : objects)
        if (o["name"] == "Mission") o["components"][1]["popupTemplate"] = nullptr;
    Load(objects);
    RunGameSeconds(3.0);
    EXPECT_EQ(world->time.TimeScale(), 1.0f) << "nothing on screen could unfreeze the game";
    EXPECT_TRUE(HasErrorContaining("popupTemplate is not set: no popup for the first-mission message"))
        << Errors();
    EXPECT_EQ(arsenal->currentWeapon, 1);
}

TEST_F(LevelManagerSequencesTest, TwoSecondsAfterClearingTheGameFreezesAndTheClearedScreenCountsUp) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();  // level index 1 of 3: clear reward 100, 20 per headshot
    PlayPastStart();
    for (const char* npc : {"Wave0A", "Wave0C", "Wave1A"}) Shoot(npc, "Head");
    ClearEveryWave();
    ASSERT_EQ(Store().GetInt("Cash", -1), 410);
    const int interstitials = sdk->InterstitialShowCount();

    EXPECT_NEAR(GameSecondsUntilFrozen(), 2.0, kFrame + 1e-6);
    EXPECT_FALSE(hud->gameObject().ActiveSelf()) << "the HUD is hidden";
    mission::LevelClearScreen* screen = Only<mission::LevelClearScreen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(TextOf(screen->totalCashTxt), "250") << "the coins held before the mission";
    EXPECT_EQ(TextOf(screen->headshotsTxt), "HEADSHOTS (3)") << "60 / 20";
    EXPECT_TRUE(LevelClearedInStore(1));
    EXPECT_TRUE(LevelUnlockedInStore(2));
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    EXPECT_EQ(sdk->InterstitialShowCount(), interstitials + 1);
    EXPECT_EQ(Store().GetInt("GameEndPopupShown", 0), 0);
    EXPECT_TRUE(All<menus::PopupHandler>().empty()) << "not every level is cleared yet";

    // The count-up runs on real time over the frozen game and ends at the totals it was given.
    world->RunSeconds(5.0);
    EXPECT_EQ(TextOf(screen->completionCashTxt), "100");
    EXPECT_EQ(TextOf(screen->headshotsCashTxt), "60");
    EXPECT_EQ(TextOf(screen->totalCashTxt), "410");
    EXPECT_EQ(Store().GetInt("Cash", -1), 410) << "the screen only shows the coins";
    EXPECT_EQ(world->time.TimeScale(), 0.0f);
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
}

TEST_F(LevelManagerSequencesTest, TwoSecondsAfterDeathTheFailedScreenGivesTheReasonAndNothingIsStored) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();
    PlayPastStart();
    Shoot("Wave0A", "Head");
    const int interstitials = sdk->InterstitialShowCount();
    kit::DamageInfo hit;
    hit.amount = 500.0f;
    pc->ApplyDamage(hit);

    EXPECT_NEAR(GameSecondsUntilFrozen(), 2.0, kFrame + 1e-6);
    mission::LevelFailScreen* screen = Only<mission::LevelFailScreen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(TextOf(screen->reasonTxt), "You were killed by the enemies!");
    EXPECT_FALSE(hud->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    EXPECT_EQ(sdk->InterstitialShowCount(), interstitials + 1);
    EXPECT_TRUE(All<mission::LevelClearScreen>().empty());
    EXPECT_EQ(Store().GetInt("Cash", -1), 250);
    EXPECT_FALSE(LevelClearedInStore(1));
    EXPECT_FALSE(LevelUnlockedInStore(2));
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
}

TEST_F(LevelManagerSequencesTest, APauseInTheFrameTheEndWaitRunsOutIsClosedByTheResultScreen) {
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "failed");
        MakeWorld();
        SkipFirstMissionMessage();
        LoadLevel();
        PlayPastStart();
        if (cleared) {
            ClearEveryWave();
        } else {
            kit::DamageInfo hit;
            hit.amount = 500.0f;
            pc->ApplyDamage(hit);
        }
        // The tap comes in the input step of the frame whose clock step ends the 2 s wait.
        const double end = world->time.GameTimeExact() + 2.0;
        bool paused = false;
        world->AddFrameHook(engine::FramePhase::Input, [&] {
            if (!paused && world->time.GameTimeExact() >= end - 1e-9) {
                hud->PauseBtn_OnClick();
                paused = true;
            }
        });
        ASSERT_TRUE(RunUntil([&] { return paused; }, 3.0));
        const bool resultUp =
            cleared ? !All<mission::LevelClearScreen>().empty() : !All<mission::LevelFailScreen>().empty();
        ASSERT_TRUE(resultUp) << "the result came in the frame of the tap";
        ASSERT_TRUE(hud->pauseScreen);
        EXPECT_FALSE(hud->pauseScreen->ActiveSelf()) << "the overlay went with the HUD";
        EXPECT_EQ(world->time.TimeScale(), 0.0f);
        EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
    }
}

TEST_F(LevelManagerSequencesTest, LeavingTheMissionMidwayBringsTheMusicBackToFullVolume) {
    SkipFirstMissionMessage();
    LoadLevel();
    PlayPastStart();
    ASSERT_FLOAT_EQ(MusicVolume(), 0.2f);
    world->time.SetTimeScale(0.0f);  // the pause button, then home from the pause screen
    ASSERT_TRUE(world->LoadSceneFromData({{"kind", "scene"}, {"objects", json::array()}}, "MainMenu", 0));
    world->Step();
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f) << "the main menu leaves the volume as it finds it";
}

TEST_F(LevelManagerSequencesTest, PausingInTheEndWaitAndLeavingKeepsTheCoinsButNotTheProgress) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();
    PlayPastStart();
    ClearEveryWave();
    RunGameSeconds(1.0);
    world->time.SetTimeScale(0.0f);  // the pause button
    world->RunSeconds(3.0);
    EXPECT_TRUE(All<mission::LevelClearScreen>().empty()) << "the wait counts game time";
    // Home from the pause screen.
    ASSERT_TRUE(world->LoadSceneFromData({{"kind", "scene"}, {"objects", json::array()}}, "MainMenu", 0));
    world->time.SetTimeScale(1.0f);
    world->RunSeconds(3.0);
    EXPECT_EQ(Store().GetInt("Cash", -1), 350);
    EXPECT_FALSE(LevelClearedInStore(1));
    EXPECT_FALSE(LevelUnlockedInStore(2));
}

TEST_F(LevelManagerSequencesTest,
       ClearingTheLastUnclearedLevelShowsTheGameEndMessageOnceWithItsThreeActions) {
    SkipFirstMissionMessage();
    Store().SetInt("IsClearedLevelNumber0", 1);
    Store().SetInt("IsClearedLevelNumber1", 1);
    LoadLevel(kLastLevelScene);  // level index 2, the last of the catalogue
    PlayPastStart();
    ClearEveryWave();
    GameSecondsUntilFrozen();

    mission::LevelClearScreen* screen = Only<mission::LevelClearScreen>();
    menus::PopupHandler* popup = Only<menus::PopupHandler>();
    ASSERT_TRUE(screen && popup);
    EXPECT_GT(RootIndex(popup->gameObject()), RootIndex(screen->gameObject()))
        << "the message lies over the screen";
    EXPECT_EQ(TextOf(popup->headingTxt), "ALL CLEAR");
    EXPECT_EQ(TextOf(popup->msgTxt), "Every mission done.");
    EXPECT_EQ(TextOf(popup->positiveBtnTxt), "MORE GAMES");
    EXPECT_EQ(TextOf(popup->negativeBtnTxt), "RATE US");
    EXPECT_TRUE(Shown(popup->positiveBtn));
    EXPECT_TRUE(Shown(popup->negativeBtn));
    EXPECT_TRUE(Shown(popup->closeBtn)) << "as in the template";
    EXPECT_EQ(Store().GetInt("GameEndPopupShown", 0), 1);
    EXPECT_TRUE(LevelClearedInStore(2));
    EXPECT_FALSE(Store().HasKey("IsUnlockedLevelNumber3")) << "nothing after the last level";
    EXPECT_EQ(sdk->InterstitialShowCount(), 1);

    const int clicks = Clicks();
    Click(popup->positiveBtn);
    world->Step();
    EXPECT_EQ(Opened(), (std::vector<std::string>{kMoreGamesLink}));
    Click(popup->negativeBtn);
    world->Step();
    ASSERT_EQ(Opened().size(), 2u);
    EXPECT_EQ(Opened()[1], std::string("https://play.google.com/store/apps/details?id=") + kPackageId);
    EXPECT_EQ(All<menus::PopupHandler>().size(), 1u) << "both links leave the message open";
    Click(popup->closeBtn);
    world->Step();
    EXPECT_TRUE(All<menus::PopupHandler>().empty());
    EXPECT_TRUE(All<mission::LevelClearScreen>().size() == 1) << "the cleared screen stays";
    EXPECT_EQ(Clicks(), clicks + 3) << "each button clicks first";
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();

    // The same level cleared again, every level already cleared: no message.
    MakeWorld();
    LoadLevel(kLastLevelScene);
    PlayPastStart();
    ClearEveryWave();
    GameSecondsUntilFrozen();
    EXPECT_EQ(All<mission::LevelClearScreen>().size(), 1u);
    EXPECT_TRUE(All<menus::PopupHandler>().empty());
}

TEST_F(LevelManagerSequencesTest, TheStoreButtonOpensTheRunningApplicationsPage) {
    SkipFirstMissionMessage();
    Store().SetInt("IsClearedLevelNumber0", 1);
    Store().SetInt("IsClearedLevelNumber2", 1);
    device->SetPackageIdentifier("org.other.game_2");
    LoadLevel();  // the middle level, the last uncleared one
    PlayPastStart();
    ClearEveryWave();
    GameSecondsUntilFrozen();
    menus::PopupHandler* popup = Only<menus::PopupHandler>();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(LevelUnlockedInStore(2));
    Click(popup->negativeBtn);
    EXPECT_EQ(Opened(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.other.game_2"}));
}

}  // namespace
}  // namespace missiontest
