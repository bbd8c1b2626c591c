// The mission-failed screen: the reason, retry and home, and skipping the level through a rewarded
// video, with no video, with one that pays and with ones that do not.
#include "ScreensTestSupport.h"

namespace screens_test {
namespace {

constexpr const char* kSkip = "/LevelFailScreen/Panel/SkipBtn";
constexpr const char* kOk = "/Popup/Panel/PositiveBtn";

class LevelFailScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        LoadLevel();
        Open();
    }
    /// A fresh failed screen over a frozen game, as the end sequence makes it.
    void Open() {
        world->time.SetTimeScale(0.0f);
        engine::GameObject* go = Spawn("templates/LevelFailScreen");
        ASSERT_NE(go, nullptr);
        screen = go->GetComponent<mission::LevelFailScreen>();
        ASSERT_NE(screen, nullptr);
    }
    /// Lets the network fill rewarded videos and waits, on real time, until one is loaded.
    void VideoReady(ads::RewardedOutcome outcome = ads::RewardedOutcome::Completed) {
        sdk->Network().rewardedFillRate = 1.0f;
        sdk->Network().rewardedOutcome = outcome;
        sdk->ForceNextFill(ads::AdUnit::RewardedVideo, true);
        for (int i = 0; i < 600 && !services::AdsManager::Instance()->IsRewardedAdAvailable(); ++i)
            world->Step();
        ASSERT_TRUE(services::AdsManager::Instance()->IsRewardedAdAvailable());
    }
    menus::PopupHandler* Popup() {
        engine::GameObject* go = world->Find("Popup");
        return go && !go->IsPendingDestroy() ? go->GetComponent<menus::PopupHandler>() : nullptr;
    }
    bool Active(const std::string& path) {
        engine::GameObject* go = world->Find(path);
        return go && go->IsActiveInHierarchy();
    }

    mission::LevelFailScreen* screen = nullptr;
};

TEST_F(LevelFailScreenTest, TheReasonIsWrittenAndTheVideoTextsComeFromTheTemplate) {
    screen->SetReasonTxt("You were killed by the enemies!");
    EXPECT_EQ(TextAt("/LevelFailScreen/Panel/ReasonTxt"), "You were killed by the enemies!");
    for (const std::string* s :
         {&screen->videoNotRdyHeading, &screen->videoNotRdyMsg, &screen->videoSkippedHeading,
          &screen->videoSkippedMsg, &screen->videoErrorHeading, &screen->videoErrorMsg,
          &screen->videoCompletedHeading, &screen->videoCompletedMsg})
        EXPECT_FALSE(s->empty());
    EXPECT_NE(screen->popupTemplate, nullptr);
}

TEST_F(LevelFailScreenTest, SkipWithNoVideoShowsAnOkPopupThatRemovesOnlyItself) {
    ASSERT_FALSE(services::AdsManager::Instance()->IsRewardedAdAvailable());
    Tap(kSkip);
    menus::PopupHandler* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->headingTxt->text, screen->videoNotRdyHeading);
    EXPECT_EQ(popup->msgTxt->text, screen->videoNotRdyMsg);
    EXPECT_EQ(popup->positiveBtnTxt->text, "OK");
    EXPECT_FALSE(Active("/Popup/Panel/NegativeBtn"));
    EXPECT_EQ(popup->positiveBtn->GetComponent<ui::RectTransform>()->anchoredPosition, math::Vector2(0, 50));
    EXPECT_TRUE(Active("/Popup/Panel/CloseBtn")) << "the close button keeps its template visibility";
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(sdk->RewardedShowCount(), 0);

    Tap(kOk);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(RootsNamed("LevelFailScreen"), 1);
    EXPECT_EQ(SceneName(), "L0");
    EXPECT_EQ(Clicks(), 2);
    Tap(kSkip);  // and again, as often as the player likes
    EXPECT_NE(Popup(), nullptr);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(LevelFailScreenTest, AVideoThatPaysClearsThisLevelUnlocksTheNextAndLeadsToLevelSelection) {
    VideoReady();
    const int cash = Prefs().CurrentCash();
    ASSERT_FALSE(Prefs().IsLevelCleared(0));
    ASSERT_FALSE(Prefs().IsLevelUnlocked(1));
    Tap(kSkip);
    EXPECT_EQ(sdk->RewardedShowCount(), 1);
    world->Step();
    EXPECT_EQ(Popup(), nullptr) << "nothing happens until the reward";
    EXPECT_FALSE(Prefs().IsLevelCleared(0));

    for (int i = 0; i < 600 && !Popup(); ++i) world->Step();  // the video plays on real time
    menus::PopupHandler* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->headingTxt->text, screen->videoCompletedHeading);
    EXPECT_EQ(popup->msgTxt->text, screen->videoCompletedMsg);
    EXPECT_EQ(popup->positiveBtnTxt->text, "OK");
    EXPECT_FALSE(Active("/Popup/Panel/NegativeBtn"));
    EXPECT_TRUE(Prefs().IsLevelCleared(0)) << "stored before the player presses anything";
    EXPECT_TRUE(Prefs().IsLevelUnlocked(1));
    EXPECT_FALSE(Prefs().IsLevelCleared(1));
    EXPECT_EQ(Prefs().CurrentCash(), cash) << "skipping pays nothing";
    EXPECT_FALSE(Prefs().IsGameEndPopupShown());

    const int clicks = Clicks();
    Tap(kOk);
    EXPECT_EQ(SceneName(), "LevelSelection");
    EXPECT_EQ(Clicks() - clicks, 1);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(LevelFailScreenTest, AVideoClosedEarlyOrFailingToPlayChangesNothing) {
    for (const auto outcome : {ads::RewardedOutcome::ClosedEarly, ads::RewardedOutcome::FailedToShow}) {
        SCOPED_TRACE(int(outcome));
        VideoReady(outcome);
        Tap(kSkip);
        world->RunSeconds(4.0);
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_FALSE(Prefs().IsLevelCleared(0));
        EXPECT_FALSE(Prefs().IsLevelUnlocked(1));
        EXPECT_EQ(RootsNamed("LevelFailScreen"), 1);
        EXPECT_EQ(SceneName(), "L0");
    }
}

TEST_F(LevelFailScreenTest, ARewardArrivingAfterTheScreenHasGoneClearsNothing) {
    VideoReady();
    Tap(kSkip);
    world->DestroyImmediate(&screen->gameObject());  // the scene went on without the screen
    world->RunSeconds(4.0);
    EXPECT_EQ(sdk->RewardedShowCount(), 1);
    EXPECT_FALSE(Prefs().IsLevelCleared(0));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(LevelFailScreenTest, RetryAndHomeLeaveThroughTheLoader) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c : {Case{"RetryBtn", "L0"}, Case{"HomeBtn", "MainMenu"}}) {
        SCOPED_TRACE(c.button);
        LoadLevel();
        Open();
        const int clicks = Clicks();
        Tap(std::string("/LevelFailScreen/Panel/") + c.button);
        EXPECT_EQ(SceneName(), c.scene);
        EXPECT_EQ(RootsNamed(std::string(c.scene) + "Root"), 1);
        EXPECT_EQ(Clicks() - clicks, 1);
    }
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(LevelFailScreenTest, WithoutAPopupTemplateTheRewardStillCounts) {
    screen->popupTemplate = nullptr;
    Tap(kSkip);
    EXPECT_TRUE(world->log.Contains("popupTemplate is not set", true));
    VideoReady();
    Tap(kSkip);
    world->RunSeconds(4.0);
    EXPECT_TRUE(Prefs().IsLevelCleared(0));
    EXPECT_TRUE(Prefs().IsLevelUnlocked(1));
}

}  // namespace
}  // namespace screens_test
