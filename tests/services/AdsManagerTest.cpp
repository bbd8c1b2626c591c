// The ads manager over the simulated SDK: set-up once, the duplicate rule, interstitial and rewarded
// requests, the reward callback and the availability listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "services/AdsManager.h"
#include "services/ServicesTypes.h"
#include "services/sdk/IAdsListener.h"
#include "support/ResultCheck.h"

namespace {

using Lines = std::vector<std::string>;

/// Writes what it hears, tagged with its object's name.
class Listener : public engine::Component, public VantrelSDK::Ads::IAdsListener {
public:
    // Not owned. AddListener points it at the fixture's list right after adding the component, and
    // it has to be set before the first availability change because the callback does not test it.
    Lines* heard = nullptr;
    void OnRewardedAdAvailabilityChanged(bool available) override {
        heard->push_back(gameObject().Name() + (available ? ":on" : ":off"));
    }
};

class AdsManagerTest : public ::testing::Test {
protected:
    // Fill rates of 1 make each load succeed unless a test forces otherwise. With loads of 0.5 s
    // and ads of 1 s, the waits in the tests follow from these numbers: one second covers a load,
    // two cover an ad and the load after it.
    AdsManagerTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        services::RegisterTypes(world);
        ads::NetworkSettings net;
        net.bannerFillRate = net.interstitialFillRate = net.rewardedFillRate = 1.0f;
        net.loadTime = 0.5f;
        net.rewardedVideoDuration = 1.0f;
        net.interstitialDuration = 1.0f;
        // Installed before a test adds a manager, so that the manager's first calls land in the
        // SDK object whose call list the tests read.
        sdk = &ads::AdSdk::Install(world, net);
    }
    services::AdsManager* AddManager(const std::string& name, const std::string& key = "app-key",
                                     services::BannerPosition position = services::BannerPosition::Bottom) {
        engine::GameObject* go = world.CreateGameObject(name);
        // The object is inactive while the fields are filled in, because the manager sets up the
        // SDK as it wakes; added to an active object, it would do so before key and position were
        // assigned.
        go->SetActive(false);
        auto* m = go->AddComponent<services::AdsManager>();
        m->appKey = key;
        m->bannerPosition = position;
        go->SetActive(true);
        return m;
    }
    Listener* AddListener(const std::string& name) {
        auto* l = world.CreateGameObject(name)->AddComponent<Listener>();
        l->heard = &heard;
        return l;
    }

    engine::World world;
    ads::AdSdk* sdk = nullptr;
    Lines heard;
};

TEST_F(AdsManagerTest, SetsUpTheSdkOnceAndKeepsTheBannerHidden) {
    services::AdsManager* m = AddManager("Ads", "key-1", services::BannerPosition::Top);
    EXPECT_EQ(services::AdsManager::Instance(), m);
    // The whole list is compared, so an extra call or a changed order fails too. No frame has been
    // stepped yet: all four calls happen while the object is being activated.
    EXPECT_EQ(sdk->Calls(), (Lines{"Init", "LoadBanner", "HideBanner", "LoadInterstitial"}));
    EXPECT_EQ(sdk->AppKey(), "key-1");
    EXPECT_EQ(sdk->Units(), (std::vector<ads::AdUnit>{ads::AdUnit::Banner, ads::AdUnit::Interstitial,
                                                      ads::AdUnit::RewardedVideo}));
    EXPECT_EQ(sdk->GetBannerSize(), ads::BannerSize::Standard);
    EXPECT_EQ(sdk->GetBannerPosition(), ads::BannerPosition::Top);
    // Longer than the 0.5 s load, so the banner has arrived and its staying invisible is due to
    // the earlier hide, not to a missing ad.
    world.RunSeconds(1);
    EXPECT_TRUE(sdk->IsBannerLoaded());
    EXPECT_FALSE(sdk->IsBannerVisible());
    m->ShowBanner();
    EXPECT_TRUE(sdk->IsBannerVisible());
    m->HideBanner();
    EXPECT_FALSE(sdk->IsBannerVisible());
}

TEST_F(AdsManagerTest, ASecondManagerRemovesItselfAtOnceAndTheFirstKeepsServing) {
    services::AdsManager* first = AddManager("Ads");
    engine::Ref<engine::GameObject> second = &AddManager("Ads (2)")->gameObject();
    // The reference turns false once its object is gone, and no frame has been stepped in between.
    EXPECT_FALSE(second);
    EXPECT_EQ(services::AdsManager::Instance(), first);
    EXPECT_EQ(sdk->CallCount("Init"), 1);
    // The first survives a scene change and still hears the SDK.
    ASSERT_TRUE(world.LoadSceneFromData({{"kind", "scene"}, {"objects", nlohmann::json::array()}}, "Next"));
    ASSERT_EQ(services::AdsManager::Instance(), first);
    // Added after the scene change, so hearing "on" proves that the surviving manager looks up
    // listeners when an event comes and does not rely on those of the old scene.
    AddListener("L");
    world.RunSeconds(1);
    EXPECT_EQ(heard, (Lines{"L:on"}));
}

TEST_F(AdsManagerTest, InterstitialsShowOnlyWhenReadyAndTheNextLoadsAfterAClose) {
    services::AdsManager* m = AddManager("Ads");
    m->ShowInterstitialAd();  // none ready yet: no show, no extra load
    EXPECT_EQ(sdk->CallCount("ShowInterstitial"), 0);
    // The one load is the manager's own from its set-up; the refused show has added none.
    EXPECT_EQ(sdk->CallCount("LoadInterstitial"), 1);
    world.RunSeconds(1);
    ASSERT_TRUE(sdk->IsInterstitialReady());
    m->ShowInterstitialAd();
    EXPECT_EQ(sdk->InterstitialShowCount(), 1);
    // The ad runs for 1 s, so it has closed by now and the close has asked for the second load.
    world.RunSeconds(2);
    EXPECT_EQ(sdk->CallCount("LoadInterstitial"), 2);
    world.RunSeconds(1);
    EXPECT_TRUE(sdk->IsInterstitialReady());
}

TEST_F(AdsManagerTest, AFailedInterstitialLoadIsNotRetriedByTheManagerButTheSdkTriesAgain) {
    // Must come before AddManager, since the manager requests its first interstitial while waking
    // and that request is the one to fail.
    sdk->ForceNextFill(ads::AdUnit::Interstitial, false);
    services::AdsManager* m = AddManager("Ads");
    world.RunSeconds(1.1);
    m->ShowInterstitialAd();
    EXPECT_EQ(sdk->CallCount("ShowInterstitial"), 0) << "the failed load left nothing to show";
    // Leaves the SDK time for its own retry, which does not appear in the call list as a
    // LoadInterstitial.
    world.RunSeconds(30);
    m->ShowInterstitialAd();
    EXPECT_EQ(sdk->CallCount("LoadInterstitial"), 1) << "the manager asks for no further load";
    EXPECT_EQ(sdk->InterstitialShowCount(), 1) << "the SDK's own retry filled";
}

TEST_F(AdsManagerTest, TheRewardReachesOnlyTheLastStoredCallback) {
    sdk->ForceNextFill(ads::AdUnit::RewardedVideo, false);
    services::AdsManager* m = AddManager("Ads");
    Lines paid;
    // Nothing available: nothing shown, but the callback is kept.
    m->ShowRewardedAd([&] { paid.push_back("first"); });
    world.Step();
    EXPECT_EQ(sdk->CallCount("ShowRewardedVideo"), 0);
    world.RunSeconds(12);  // the SDK's own retry fills
    ASSERT_TRUE(m->IsRewardedAdAvailable());
    m->ShowRewardedAd([&] { paid.push_back("second"); });
    // The manager stores the callback before the SDK turns the show down, so "third" replaces
    // "second" and receives the reward of the video already playing.
    m->ShowRewardedAd([&] { paid.push_back("third"); });  // on screen already: the SDK refuses
    world.RunSeconds(2);
    EXPECT_EQ(paid, (Lines{"third"}));
    // The callback stays stored after it has run: a reward from elsewhere runs it again.
    world.RunSeconds(1);
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    // Goes past the manager, so no new callback is stored and the second "third" can come from the
    // kept one alone.
    sdk->ShowRewardedVideo();
    world.RunSeconds(2);
    EXPECT_EQ(paid, (Lines{"third", "third"}));
}

TEST_F(AdsManagerTest, ClosedOrFailedVideosPayNothingAndARewardWithoutCallbackIsHarmless) {
    AddManager("Ads");
    world.RunSeconds(1);
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    sdk->ShowRewardedVideo();  // a reward with no callback stored
    world.RunSeconds(2);
    EXPECT_EQ(world.log.ErrorCount(), 0);

    int paid = 0;
    for (ads::RewardedOutcome outcome :
         {ads::RewardedOutcome::ClosedEarly, ads::RewardedOutcome::FailedToShow}) {
        // Gives the next video time to load: after the previous round one has just been used up,
        // and without a fresh one the outcome under test would not be reached.
        world.RunSeconds(1);
        ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
        sdk->Network().rewardedOutcome = outcome;
        services::AdsManager::Instance()->ShowRewardedAd([&] { ++paid; });
        world.RunSeconds(2);
    }
    EXPECT_EQ(paid, 0);
}

TEST_F(AdsManagerTest, AvailabilityReachesEveryActiveListenerInSceneOrder) {
    AddListener("A");
    Listener* hidden = AddListener("Hidden");
    hidden->gameObject().SetActive(false);
    Listener* off = AddListener("Off");
    off->SetEnabled(false);
    AddListener("B");
    AddManager("Ads");
    world.RunSeconds(1);
    // "Hidden" sits on an inactive object and "Off" is a disabled component; both are passed over,
    // while A and B keep the order in which they were created.
    EXPECT_EQ(heard, (Lines{"A:on", "B:on"}));
    heard.clear();
    services::AdsManager::Instance()->ShowRewardedAd([] {});
    // Showing the video uses up the loaded one, so availability drops and the same two listeners
    // hear "off".
    world.Step();
    EXPECT_EQ(heard, (Lines{"A:off", "B:off"}));
}

TEST_F(AdsManagerTest, PauseIsForwardedToTheSdk) {
    AddManager("Ads");
    world.SetApplicationPaused(true);
    // Repeats the current state, so it must not be forwarded: two pauses and one resume give one
    // call of each.
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    EXPECT_EQ(sdk->CallCount("Pause"), 1);
    EXPECT_EQ(sdk->CallCount("Resume"), 1);
}

TEST_F(AdsManagerTest, SceneDataSetsKeyAndPositionAndABadPositionFallsBackToBottom) {
    // Position 7 matches no banner position. The load still succeeds, the bottom is used and the
    // log names the value.
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "Ads"},
           {"components", {{{"type", "AdsManager"}, {"appKey", "from-data"}, {"bannerPosition", 7}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Data")));
    EXPECT_EQ(sdk->AppKey(), "from-data");
    EXPECT_EQ(sdk->GetBannerPosition(), ads::BannerPosition::Bottom);
    EXPECT_TRUE(world.log.Contains("bannerPosition 7"));
}

TEST_F(AdsManagerTest, WithoutAnSdkServiceTheManagerInstallsOne) {
    // A second world without the fixture's SDK, so that GetService can find one here just because
    // the manager installed it.
    engine::World bare;
    bare.log.SetEcho(false);
    auto* go = bare.CreateGameObject("Ads");
    go->SetActive(false);
    go->AddComponent<services::AdsManager>()->appKey = "k";
    go->SetActive(true);
    ASSERT_NE(bare.GetService<ads::AdSdk>(), nullptr);
    EXPECT_TRUE(bare.GetService<ads::AdSdk>()->IsInitialised());
}

}  // namespace
