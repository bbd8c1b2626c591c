// The simulated ad network: what each call leads to, when events arrive, and the forced outcomes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ads/AdSdk.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the simulated network call by call: which events follow, in which frame and in what
// order. The fixture sets fixed load and show times and has its handlers write each event's name
// with its frame number into one list. A test makes SDK calls, runs the world for a number of
// frames or seconds, and then takes the list to compare it. Calls change the SDK's state at once
// where the tests read it straight after, while the events wait for a later frame. Unlike the
// store settings, the ones used here let loads start without a consent answer.
class AdSdkTest : public ::testing::Test {
protected:
    AdSdkTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        ads::NetworkSettings net;
        net.bannerFillRate = net.interstitialFillRate = net.rewardedFillRate = 1.0f;
        // At 60 frames a second this is 30 frames, so the tests run 31 to see a load through.
        net.loadTime = 0.5f;
        net.rewardedVideoDuration = 2.0f;
        net.interstitialDuration = 1.0f;
        sdk = &ads::AdSdk::Install(world, net);
        // Every event writes its name and the frame it arrived in.
        sdk->interstitialAdReady.Add([this] { Note("interstitialReady"); });
        sdk->interstitialAdLoadFailed.Add([this](const ads::AdError&) { Note("interstitialLoadFailed"); });
        sdk->interstitialAdShowSucceeded.Add([this] { Note("interstitialShowSucceeded"); });
        sdk->interstitialAdShowFailed.Add([this](const ads::AdError&) { Note("interstitialShowFailed"); });
        sdk->interstitialAdOpened.Add([this] { Note("interstitialOpened"); });
        sdk->interstitialAdClosed.Add([this] { Note("interstitialClosed"); });
        sdk->rewardedVideoAdOpened.Add([this] { Note("rewardedOpened"); });
        sdk->rewardedVideoAdClosed.Add([this] { Note("rewardedClosed"); });
        sdk->rewardedVideoAvailabilityChanged.Add(
            [this](bool available) { Note(available ? "available" : "unavailable"); });
        sdk->rewardedVideoAdStarted.Add([this] { Note("rewardedStarted"); });
        sdk->rewardedVideoAdEnded.Add([this] { Note("rewardedEnded"); });
        sdk->rewardedVideoAdRewarded.Add([this](const ads::Placement&) { Note("rewarded"); });
        sdk->rewardedVideoAdShowFailed.Add([this](const ads::AdError&) { Note("rewardedShowFailed"); });
    }
    // An event delivered in frame 30 reads interstitialReady@30, so one string comparison checks
    // name, frame and order together.
    void Note(const std::string& what) {
        events.push_back(what + "@" + std::to_string(world.time.FrameCount()));
    }
    void InitAll() {
        sdk->Init("key", {ads::AdUnit::Banner, ads::AdUnit::Interstitial, ads::AdUnit::RewardedVideo});
    }
    // Hands over the list and leaves it empty, so the next check sees only what came since.
    Lines Take() { return std::exchange(events, {}); }

    engine::World world;
    ads::AdSdk* sdk = nullptr;
    Lines events;
};

TEST_F(AdSdkTest, LoadsReportInALaterFrameAfterTheLoadTime) {
    InitAll();
    sdk->LoadInterstitial();
    sdk->LoadInterstitial();  // ignored while one is loading
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(sdk->IsInterstitialReady());
    world.RunFrames(29);
    EXPECT_TRUE(events.empty());
    // The rewarded video has no load call: Init starts it, which is why its event comes ahead of
    // the interstitial's.
    world.RunFrames(2);
    // 0.5 s at 60 frames a second: due at frame 30, delivered at its end.
    EXPECT_EQ(Take(), (Lines{"available@30", "interstitialReady@30"}));
    EXPECT_TRUE(sdk->IsInterstitialReady());
    EXPECT_TRUE(sdk->IsRewardedVideoAvailable());
}

TEST_F(AdSdkTest, EventsCausedInsideAHandlerWaitForALaterFrame) {
    InitAll();
    sdk->interstitialAdReady.Add([this] { sdk->ShowInterstitial(); });
    sdk->LoadInterstitial();
    world.RunFrames(30);
    EXPECT_EQ(Take(), (Lines{"available@30", "interstitialReady@30"}));
    // The show call made inside the handler has already taken effect, though its opened event is
    // delivered only in frame 31.
    EXPECT_TRUE(sdk->IsAdShowing());
    world.Step();
    EXPECT_EQ(Take(), (Lines{"interstitialOpened@31", "interstitialShowSucceeded@31"}));
    // The show began in frame 30 and lasts 1 s, or 60 frames, so it closes in frame 90: 30 + 1 +
    // 59.
    world.RunFrames(59);
    EXPECT_EQ(Take(), (Lines{"interstitialClosed@90"}));
    EXPECT_FALSE(sdk->IsAdShowing());
    EXPECT_EQ(sdk->InterstitialShowCount(), 1);
}

TEST_F(AdSdkTest, RewardedVideoOutcomes) {
    // One forced outcome with the events expected after the show call, in order and without frame
    // numbers. In the completed case the reward comes before the close, and a failed show leaves
    // the video available, so no change is reported.
    struct Case {
        ads::RewardedOutcome outcome;
        Lines after;
        bool availableAfter;
    };
    const std::vector<Case> cases = {
        {ads::RewardedOutcome::Completed,
         {"rewardedOpened", "unavailable", "rewardedStarted", "rewardedEnded", "rewarded", "rewardedClosed",
          "available"},
         true},
        {ads::RewardedOutcome::ClosedEarly,
         {"rewardedOpened", "unavailable", "rewardedStarted", "rewardedClosed", "available"},
         true},
        {ads::RewardedOutcome::FailedToShow, {"rewardedShowFailed"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        // Each case gets its own world and SDK, because the outcome is part of the settings given
        // at install.
        engine::World w;
        w.log.SetEcho(false);
        ads::NetworkSettings net;
        net.rewardedFillRate = 1.0f;
        net.loadTime = 0.1f;
        net.rewardedOutcome = c.outcome;
        ads::AdSdk& s = ads::AdSdk::Install(w, net);
        Lines seen;
        s.rewardedVideoAdOpened.Add([&] { seen.push_back("rewardedOpened"); });
        s.rewardedVideoAdClosed.Add([&] { seen.push_back("rewardedClosed"); });
        s.rewardedVideoAvailabilityChanged.Add(
            [&](bool a) { seen.push_back(a ? "available" : "unavailable"); });
        s.rewardedVideoAdStarted.Add([&] { seen.push_back("rewardedStarted"); });
        s.rewardedVideoAdEnded.Add([&] { seen.push_back("rewardedEnded"); });
        s.rewardedVideoAdRewarded.Add([&](const ads::Placement&) { seen.push_back("rewarded"); });
        s.rewardedVideoAdShowFailed.Add([&](const ads::AdError&) { seen.push_back("rewardedShowFailed"); });
        s.Init("key", {ads::AdUnit::RewardedVideo});
        w.RunFrames(10);
        ASSERT_TRUE(s.IsRewardedVideoAvailable());
        // Drops the event of the first load, so the list holds only what the show call caused.
        seen.clear();
        s.ShowRewardedVideo();
        w.RunSeconds(20);
        EXPECT_EQ(seen, c.after);
        EXPECT_EQ(s.IsRewardedVideoAvailable(), c.availableAfter);
    }
}

TEST_F(AdSdkTest, CloseButtonEndsAVideoWithoutReward) {
    InitAll();
    world.RunFrames(31);
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    sdk->ShowRewardedVideo();
    world.RunFrames(10);
    // Throws away the opening events, so the first one left must be the close.
    Take();
    EXPECT_TRUE(sdk->CloseAd());
    // With the advert already gone there is nothing to close, and the call says so.
    EXPECT_FALSE(sdk->CloseAd());
    world.RunSeconds(5);
    const Lines after = Take();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().substr(0, 15), "rewardedClosed@");
    // The @ matters: without it the search would also match rewardedClosed.
    for (const std::string& e : after) EXPECT_EQ(e.find("rewarded@"), std::string::npos) << e;
}

TEST_F(AdSdkTest, NoFillForcedAndRetried) {
    InitAll();
    sdk->ForceNextFill(ads::AdUnit::Interstitial, false);
    sdk->ForceNextFill(ads::AdUnit::RewardedVideo, false);
    sdk->LoadInterstitial();
    world.RunFrames(31);
    EXPECT_EQ(Take(), (Lines{"interstitialLoadFailed@30"}));
    EXPECT_FALSE(sdk->IsInterstitialReady());
    EXPECT_FALSE(sdk->IsRewardedVideoAvailable());
    // The SDK retries by itself: interstitials after the first back-off (5 s), rewarded videos after
    // the retry delay; the game asked once.
    world.RunSeconds(5.4);
    EXPECT_FALSE(sdk->IsInterstitialReady());
    // The load failed at 0.5 s, the retry starts 5 s later and fills at 6.0 s. The check above ran
    // at about 5.9 s and the next one runs at about 6.1 s.
    world.RunSeconds(0.2);
    EXPECT_TRUE(sdk->IsInterstitialReady());
    world.RunSeconds(6);
    EXPECT_TRUE(sdk->IsRewardedVideoAvailable());
    EXPECT_EQ(sdk->CallCount("LoadInterstitial"), 1);
}

TEST_F(AdSdkTest, ShowsWithNothingLoadedFailLater) {
    InitAll();
    sdk->ShowInterstitial();
    sdk->ShowRewardedVideo();
    // Even a failure known at once is not reported inside the call.
    EXPECT_TRUE(events.empty());
    world.Step();
    EXPECT_EQ(Take(), (Lines{"interstitialShowFailed@1", "rewardedShowFailed@1"}));
    EXPECT_EQ(sdk->InterstitialShowCount() + sdk->RewardedShowCount(), 0);
}

TEST_F(AdSdkTest, EmptyKeyLeavesTheSdkUninitialisedWithOneErrorLine) {
    sdk->Init("", {ads::AdUnit::Banner, ads::AdUnit::Interstitial});
    EXPECT_FALSE(sdk->IsInitialised());
    EXPECT_EQ(world.log.ErrorCount(), 1);
    sdk->LoadInterstitial();
    sdk->LoadBanner(ads::BannerSize::Standard, ads::BannerPosition::Top);
    world.RunSeconds(2);
    // The failure comes in the first frame, without the load time. Banner events are not noted by
    // the fixture, so the banner is checked through its state.
    EXPECT_EQ(Take(), (Lines{"interstitialLoadFailed@1"}));
    EXPECT_FALSE(sdk->IsBannerLoaded());
}

TEST_F(AdSdkTest, BannerStaysLoadedWhileHiddenAndShowsWhenDisplayed) {
    InitAll();
    sdk->LoadBanner(ads::BannerSize::Standard, ads::BannerPosition::Top);
    // Hiding comes before the load is done: it must not stop the load, only keep the banner from
    // showing.
    sdk->HideBanner();
    world.RunFrames(31);
    EXPECT_TRUE(sdk->IsBannerLoaded());
    EXPECT_FALSE(sdk->IsBannerVisible());
    sdk->DisplayBanner();
    EXPECT_TRUE(sdk->IsBannerVisible());
    EXPECT_EQ(sdk->GetBannerPosition(), ads::BannerPosition::Top);
}

TEST_F(AdSdkTest, NothingArrivesWhilePausedAndAllArrivesInOrderAfter) {
    InitAll();
    sdk->LoadInterstitial();
    sdk->OnApplicationPause(true);
    world.RunSeconds(3);
    EXPECT_TRUE(events.empty());
    sdk->OnApplicationPause(false);
    // Both loads fell due during the pause, so a single frame is enough to deliver them, in the
    // order they were asked for.
    world.Step();
    const Lines after = Take();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].substr(0, 10), "available@");
    EXPECT_EQ(after[1].substr(0, 18), "interstitialReady@");
}

TEST_F(AdSdkTest, AFailingHandlerIsLoggedAndDeliveryGoesOn) {
    // The fixture's own handler for this event was added first and has noted it as usual; the
    // interstitial event behind it in the queue shows that one exception does not end the
    // delivery.
    sdk->rewardedVideoAvailabilityChanged.Add([](bool) { throw std::runtime_error("listener broke"); });
    InitAll();
    sdk->LoadInterstitial();
    world.RunFrames(31);
    EXPECT_EQ(Take(), (Lines{"available@30", "interstitialReady@30"}));
    EXPECT_TRUE(world.log.Contains("listener broke"));
}

}  // namespace
