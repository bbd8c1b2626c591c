// What a store asks of the ad layer: interstitials paced apart, none in a new player's first level, no
// request before consent, retries after a failed load, offline failure, and the advert on screen
// holding the game.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"

namespace {

// Runs an ad SDK with store settings inside a simulated engine world and checks when adverts may
// load, show, pay and hold the game. The fixture installs the SDK, gathers its trace lines and
// leaves consent open, so a test decides when requests may start. A test then moves the world's
// clock and reads the SDK's state, call counts, trace or events. ViewerInTheWindow builds on it
// for adverts a person closes by tapping, and the last test plays two starts that share one stored
// consent answer.
class AdPoliciesTest : public ::testing::Test {
protected:
    // The SDK is installed in this body, so a derived fixture with other settings must hand them
    // over as the argument. The trace handler is set before Init, which keeps the lines of the
    // first requests.
    explicit AdPoliciesTest(ads::NetworkSettings net = MakeNet()) {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        sdk = &ads::AdSdk::Install(world, net);
        sdk->SetTrace([this](const std::string& line) { trace.push_back(line); });
    }
    // Fill rates of 1 take chance out of the loads. The times fix the waits used below: 1.1 s
    // outlasts a load, 5.1 s an interstitial and 10.1 s a video. Being static, it can serve as the
    // constructor's default argument.
    static ads::NetworkSettings MakeNet() {
        ads::NetworkSettings net = ads::NetworkSettings::Store();
        net.bannerFillRate = net.interstitialFillRate = net.rewardedFillRate = 1.0f;
        net.loadTime = 1.0f;
        net.interstitialDuration = 5.0f;
        net.rewardedVideoDuration = 10.0f;
        return net;
    }
    void InitAll() {
        sdk->Init("key", {ads::AdUnit::Banner, ads::AdUnit::Interstitial, ads::AdUnit::RewardedVideo});
        sdk->LoadInterstitial();  // as the game's manager does at start
    }
    // Searches every line since the fixture was built, so a match may stem from any earlier step
    // of the test.
    bool Traced(const std::string& part) const {
        for (const auto& l : trace)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Shows the ready interstitial and lets the viewer close it on his own.
    void ShowAndClose() {
        ASSERT_TRUE(sdk->IsInterstitialReady());
        sdk->ShowInterstitial();
        ASSERT_TRUE(sdk->IsAdShowing());
        world.RunSeconds(5.1);
        ASSERT_FALSE(sdk->IsAdShowing());
    }

    engine::World world;
    ads::AdSdk* sdk = nullptr;
    std::vector<std::string> trace;
};

TEST_F(AdPoliciesTest, NothingIsRequestedBeforeConsentAndEverythingStartsWithIt) {
    InitAll();
    sdk->LoadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
    sdk->LoadInterstitial();
    world.RunSeconds(30);
    EXPECT_FALSE(sdk->IsBannerLoaded());
    EXPECT_FALSE(sdk->IsInterstitialReady());
    EXPECT_FALSE(sdk->IsRewardedVideoAvailable());
    EXPECT_FALSE(Traced("interstitial requested"));
    EXPECT_TRUE(Traced("wait for the player's consent"));

    // A refusal is an answer too: the loads asked for above now start without being asked for
    // again.
    sdk->SetConsent(false);
    world.RunSeconds(1.1);
    EXPECT_TRUE(sdk->IsBannerLoaded());
    EXPECT_TRUE(sdk->IsInterstitialReady());
    EXPECT_TRUE(sdk->IsRewardedVideoAvailable());
    EXPECT_EQ(sdk->CallCount("SetConsent(non-personalised)"), 1);
    // An empty optional means no answer yet, which differs from a stored false, so this is checked
    // before the value is read.
    ASSERT_TRUE(sdk->Consent().has_value());
    EXPECT_FALSE(*sdk->Consent());
}

TEST_F(AdPoliciesTest, InterstitialsAreNeverCloserThanTheIntervalAndARefusalReadsAsNotReady) {
    InitAll();
    sdk->SetConsent(true);
    world.RunSeconds(1.1);
    ShowAndClose();
    sdk->LoadInterstitial();  // as the game does on the closed event
    world.RunSeconds(1.1);
    // Loaded, but only 1 s after the close: held back, and the show call refuses it as not ready.
    EXPECT_FALSE(sdk->IsInterstitialReady());
    EXPECT_FALSE(sdk->PacingHold().empty());
    EXPECT_TRUE(Traced("interstitial refused by pacing (less than 60 s"));
    int showFailed = 0;
    // The check on the code runs only if the event fires; the counter proves that it did.
    sdk->interstitialAdShowFailed.Add([&](const ads::AdError& e) {
        ++showFailed;
        EXPECT_EQ(e.code, ads::AdErrorCode::NotReady);
    });
    sdk->ShowInterstitial();
    world.Step();
    EXPECT_EQ(showFailed, 1);
    EXPECT_FALSE(sdk->IsAdShowing());
    // 60 s after the close (5 s of the show, then 55 s more) it may show again.
    world.RunSeconds(58.0);
    // The advert opened at about 1.1 s and closed at 6.1 s. The clock now reads 65.3 s, 59.2 s
    // after the close and still too early; one second more makes it 60.2 s.
    EXPECT_FALSE(sdk->IsInterstitialReady());
    world.RunSeconds(1.0);
    EXPECT_TRUE(sdk->IsInterstitialReady());
    EXPECT_EQ(sdk->InterstitialShowCount(), 1);
}

TEST_F(AdPoliciesTest, AFirstSessionShowsNoInterstitialUntilTheSecondLevelHasBegun) {
    // Scenes named "Level..." are levels; the rest are menus.
    sdk->SetSession(true,
                    [](const engine::World& w) { return w.ActiveScene().Name().rfind("Level", 0) == 0; });
    InitAll();
    sdk->SetConsent(true);
    const nlohmann::json empty = {{"kind", "scene"}, {"objects", nlohmann::json::array()}};
    auto load = [&](const std::string& name) {
        ASSERT_TRUE(world.LoadSceneFromData(empty, name));
        world.Step();
    };
    load("MainMenu");
    // Lets the load finish, so the refusals below come from the session rule and not from an
    // advert still on its way.
    world.RunSeconds(1.1);
    EXPECT_FALSE(sdk->IsInterstitialReady()) << "before the first level";
    load("Level1");
    EXPECT_FALSE(sdk->IsInterstitialReady()) << "in the first level";
    EXPECT_TRUE(Traced("none in the first level of a first session"));
    // Level scenes are counted as they load, not by different names. The advert loaded in the menu
    // is still held, hence no wait before the check.
    load("Level1");  // retried: the second level scene of the session
    EXPECT_TRUE(sdk->IsInterstitialReady());
}

TEST_F(AdPoliciesTest, AFailedLoadIsRetriedWithABackOffThatDoublesAndStopsAtItsCeiling) {
    InitAll();
    sdk->SetConsent(true);
    for (int i = 0; i < 7; ++i) sdk->ForceNextFill(ads::AdUnit::Interstitial, false);
    std::vector<double> failures;
    sdk->interstitialAdLoadFailed.Add(
        [&](const ads::AdError&) { failures.push_back(world.time.RealTimeExact()); });
    // Failures fall at about 1, 7, 18, 39, 80, 161 and 282 s. The wait after the seventh is 120 s
    // again, so the eighth attempt fills at about 403 s, inside this run.
    world.RunSeconds(410);
    ASSERT_EQ(failures.size(), 7u);
    // Each attempt takes the 1 s load; the waits between them are 5, 10, 20, 40, 80, 120 s.
    const double waits[] = {5, 10, 20, 40, 80, 120};
    // A gap is the wait plus the next load, so the first is 5 + 1 = 6 s. Doubling 80 would give
    // 160, but the ceiling holds it at 120.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(failures[i + 1] - failures[i], waits[i] + 1.0, 0.05) << i;
    EXPECT_TRUE(sdk->IsInterstitialReady()) << "the eighth attempt fills";
    EXPECT_EQ(sdk->CallCount("LoadInterstitial"), 1) << "the retries are the SDK's own";
}

TEST_F(AdPoliciesTest, OfflineEveryAdvertFailsAndTheCallersSeeNothingReady) {
    ads::NetworkSettings& net = sdk->Network();
    net.online = false;
    InitAll();
    sdk->SetConsent(true);
    sdk->LoadBanner(ads::BannerSize::Standard, ads::BannerPosition::Top);
    // The wish to display outlives the failed loads, which is why the banner shows at the end
    // without a second call.
    sdk->DisplayBanner();
    int loadFailed = 0;
    sdk->interstitialAdLoadFailed.Add([&](const ads::AdError& e) {
        ++loadFailed;
        EXPECT_NE(e.description.find("offline"), std::string::npos);
    });
    world.RunSeconds(60);
    EXPECT_GE(loadFailed, 1);
    EXPECT_FALSE(sdk->IsBannerVisible());
    EXPECT_FALSE(sdk->IsInterstitialReady());
    EXPECT_FALSE(sdk->IsRewardedVideoAvailable());
    net.online = true;  // back online: the SDK's own retries fill
    // The longest back-off of 120 s plus a load of 1 s makes 121 s, so an interstitial retry fits
    // in this run.
    world.RunSeconds(130);
    EXPECT_TRUE(sdk->IsInterstitialReady());
    EXPECT_TRUE(sdk->IsBannerVisible());
}

TEST_F(AdPoliciesTest, AFullScreenAdvertHoldsGameTimeUntilItCloses) {
    InitAll();
    sdk->SetConsent(true);
    world.RunSeconds(1.1);
    world.time.SetTimeScale(1.0f);
    const float before = world.time.Now();
    sdk->ShowInterstitial();
    world.RunSeconds(2.0);
    EXPECT_TRUE(world.time.IsHeld());
    EXPECT_FLOAT_EQ(world.time.Now(), before) << "no game time passes behind the advert";
    world.RunSeconds(3.1);  // closes 5 s after the show, 0.1 s ago
    EXPECT_FALSE(sdk->IsAdShowing());
    EXPECT_FALSE(world.time.IsHeld());
    // Of the 5.1 s since the show, only the 0.1 s after the close counts as game time.
    EXPECT_NEAR(world.time.Now(), before + 0.1f, 0.02f);
    world.RunSeconds(1.0);
    EXPECT_NEAR(world.time.Now(), before + 1.1f, 0.02f);
}

// Here the viewer does not act alone, so an interstitial stays up until it is tapped closed, and
// an interval of 0 switches the pacing off. The constructor gives consent and waits out the loads,
// so a test starts with adverts ready.
class ViewerInTheWindow : public AdPoliciesTest {
protected:
    static ads::NetworkSettings WindowNet() {
        ads::NetworkSettings net = MakeNet();
        net.viewerActsAlone = false;
        net.minInterstitialInterval = 0.0f;
        return net;
    }
    ViewerInTheWindow() : AdPoliciesTest(WindowNet()) {
        InitAll();
        sdk->SetConsent(true);
        world.RunSeconds(1.1);
    }
    // Taps the middle of a box. Boxes and taps are in fractions of the screen, and the size must
    // be the one the layout was made for.
    void Tap(const ads::AdSdk::Layout::Box& b) { sdk->TapAd(b.x + b.w / 2, b.y + b.h / 2, 1280, 720); }
    ads::AdSdk::Layout layout = ads::AdSdk::LayoutFor(1280, 720);
};

TEST_F(ViewerInTheWindow, TheInterstitialWaitsForItsCloseButtonWhichAppearsAfterAFewSeconds) {
    int clicks = 0;
    sdk->interstitialAdClicked.Add([&] { ++clicks; });
    sdk->ShowInterstitial();
    world.RunSeconds(1.0);
    EXPECT_FALSE(sdk->GetScreen().closeVisible);
    Tap(layout.close);  // not there yet: a tap on the advert
    world.Step();
    EXPECT_TRUE(sdk->IsAdShowing());
    EXPECT_EQ(clicks, 1);
    world.RunSeconds(30);  // a person has not closed it: it stays
    ASSERT_TRUE(sdk->IsAdShowing());
    EXPECT_TRUE(sdk->GetScreen().closeVisible);
    Tap(layout.close);
    EXPECT_FALSE(sdk->IsAdShowing());
    EXPECT_FALSE(world.time.IsHeld());
}

TEST_F(ViewerInTheWindow, ClosingAVideoEarlyAsksFirstAndThenPaysNothing) {
    int rewards = 0;
    sdk->rewardedVideoAdRewarded.Add([&](const ads::Placement&) { ++rewards; });
    sdk->ShowRewardedVideo();
    world.RunSeconds(2.0);
    EXPECT_NEAR(sdk->GetScreen().secondsLeft, 8.0, 0.05);
    Tap(layout.close);
    EXPECT_TRUE(sdk->GetScreen().closeWarning);
    Tap(layout.warnResume);  // keep watching
    EXPECT_FALSE(sdk->GetScreen().closeWarning);
    EXPECT_TRUE(sdk->IsAdShowing());
    Tap(layout.close);
    Tap(layout.warnClose);
    // Outlasts the whole 10 s video, so a reward still pending after the early close would show up
    // here.
    world.RunSeconds(20);
    EXPECT_FALSE(sdk->IsAdShowing());
    EXPECT_EQ(rewards, 0);

    world.RunSeconds(2.0);  // the next video, watched to the end, pays
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    sdk->ShowRewardedVideo();
    world.RunSeconds(10.1);
    EXPECT_EQ(rewards, 1);
}

}  // namespace

namespace {

// The stored answer lives outside the loop, so it outlasts the first world and reaches the second.
// The store is connected before Init, and in the first run the form is up as soon as Init and the
// load call return. That one load call is enough: it waits for the answer and then fills.
TEST(AdConsentForm, AsksAtTheFirstStartHoldsTheGameAndIsNotAskedAgainOnceAnswered) {
    std::optional<bool> stored;  // the save file, across two runs
    for (int run = 0; run < 2; ++run) {
        engine::World world;
        world.log.SetEcho(false);
        ads::NetworkSettings net = ads::NetworkSettings::Store();
        net.interstitialFillRate = 1.0f;
        ads::AdSdk& sdk = ads::AdSdk::Install(world, net);
        sdk.SetConsentStore([&] { return stored; }, [&](bool yes) { stored = yes; });
        sdk.Init("key", {ads::AdUnit::Banner, ads::AdUnit::Interstitial, ads::AdUnit::RewardedVideo});
        sdk.LoadInterstitial();
        if (run == 0) {
            ASSERT_TRUE(sdk.IsConsentFormShowing());
            EXPECT_TRUE(world.time.IsHeld());
            world.RunSeconds(5);
            EXPECT_FALSE(sdk.IsInterstitialReady()) << "no request before the answer";
            const auto layout = ads::AdSdk::LayoutFor(1080, 2340);  // a tall phone
            sdk.TapAd(0.5f, 0.05f, 1080, 2340);                     // beside the buttons: still asked
            EXPECT_TRUE(sdk.IsConsentFormShowing());
            sdk.TapAd(layout.consentNo.x + 0.01f, layout.consentNo.y + 0.01f, 1080, 2340);
            EXPECT_FALSE(sdk.IsConsentFormShowing());
            EXPECT_FALSE(world.time.IsHeld());
            ASSERT_TRUE(stored.has_value());
            EXPECT_FALSE(*stored);
        } else {
            EXPECT_FALSE(sdk.IsConsentFormShowing()) << "answered in the first run";
            // The stored answer is applied without a form and counted like a direct call.
            EXPECT_EQ(sdk.CallCount("SetConsent(non-personalised)"), 1);
        }
        world.RunSeconds(1.1);
        EXPECT_TRUE(sdk.IsInterstitialReady()) << "run " << run;
    }
}

}  // namespace
