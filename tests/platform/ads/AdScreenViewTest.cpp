// The adverts as the player sees them: widgets above the game that follow the SDK, take every tap
// while they cover the screen, and close through their own buttons.
#include <gtest/gtest.h>

#include "platform/ads/AdScreenView.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/ConsentButton.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

namespace {

// Puts the advert widgets over a small game scene and checks what the player sees and can press.
// The fixture installs the SDK and its view in one world, then adds a game button that fills the
// screen and counts the taps reaching it. A test changes the SDK's state, steps the world so that
// the view can follow, and inspects the widgets. Taps go back through the event system to the
// view's buttons and from there to the SDK. Most tests give consent before Init, which keeps the
// consent form out of the way.
class AdScreenViewTest : public ::testing::Test {
protected:
    AdScreenViewTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        ui::RegisterTypes(world);
        ads::NetworkSettings net = ads::NetworkSettings::Store();
        net.bannerFillRate = net.interstitialFillRate = net.rewardedFillRate = 1.0f;
        net.viewerActsAlone = false;  // a person at the window
        net.minInterstitialInterval = 0.0f;
        sdk = &ads::AdSdk::Install(world, net);
        // The coordinates in the tests rest on this size: y grows upwards, so 720 is the top edge
        // and (640, 360) the centre.
        ui::EventSystem::Of(world).SetScreenSize(1280, 720);
        view = &ads::AdScreenView::Install(world);

        // The game's own full-screen button, under the adverts.
        engine::GameObject* canvas = world.CreateGameObject("Game");
        canvas->AddComponent<ui::Canvas>();
        engine::GameObject* b = world.CreateGameObject("Fire", canvas);
        auto* rt = b->AddComponent<ui::RectTransform>();
        // Anchors from corner to corner with no extra size stretch the button over the whole
        // canvas, so a tap the adverts let through lands on it wherever it falls.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        b->AddComponent<ui::Image>();
        gameButton = b->AddComponent<ui::Button>();
        gameButton->onClick.AddListener([this] { ++gameTaps; });
        world.Step();
    }
    void Init() {
        sdk->Init("key", {ads::AdUnit::Banner, ads::AdUnit::Interstitial, ads::AdUnit::RewardedVideo});
        sdk->LoadInterstitial();
    }
    // Clicks by position, so whatever widget lies on top at that point gets the tap. Tap below
    // names its button by path instead.
    void TapScreen(float x, float y) {
        ui::EventSystem::Of(world).Click({x, y});
        world.Step();
    }
    // The null test comes first, so a missing button fails the check instead of being
    // dereferenced. A failure leaves only this helper, and the calling test goes on.
    void Tap(ui::Button* b) {
        ASSERT_TRUE(b && b->gameObject().IsActiveInHierarchy());
        ui::EventSystem::Of(world).ClickPath(b->gameObject().Path());
        world.Step();
    }

    engine::World world;
    ads::AdSdk* sdk = nullptr;
    ads::AdScreenView* view = nullptr;
    ui::Button* gameButton = nullptr;
    int gameTaps = 0;
};

TEST_F(AdScreenViewTest, TheConsentFormTakesEveryTapUntilItIsAnswered) {
    Init();
    // The form's widgets follow the SDK's state when the world steps, so a frame must pass before
    // they are checked.
    world.Step();
    ASSERT_TRUE(view->ConsentForm()->IsActiveInHierarchy());
    TapScreen(640, 700);  // the top of the screen, beside the form's buttons
    EXPECT_EQ(gameTaps, 0) << "the game beneath hears nothing";
    EXPECT_TRUE(sdk->IsConsentFormShowing());
    Tap(view->ConsentYesButton());
    EXPECT_FALSE(sdk->IsConsentFormShowing());
    ASSERT_TRUE(sdk->Consent().has_value());
    EXPECT_TRUE(*sdk->Consent());
    world.Step();
    EXPECT_FALSE(view->ConsentForm()->IsActiveInHierarchy());
    TapScreen(640, 360);
    EXPECT_EQ(gameTaps, 1) << "with the form gone the game takes taps again";
}

TEST_F(AdScreenViewTest, TheBannerStripShowsAtTheAskedEdgeOnlyWhileDisplayed) {
    sdk->SetConsent(true);
    Init();
    sdk->LoadBanner(ads::BannerSize::Standard, ads::BannerPosition::Top);
    world.RunSeconds(1.1);
    world.Step();
    EXPECT_FALSE(view->Banner()->ActiveSelf()) << "loaded but hidden";
    sdk->DisplayBanner();
    world.Step();
    ASSERT_TRUE(view->Banner()->IsActiveInHierarchy());
    // With y growing upwards, the top of the strip is y + height. The width limit of 640 is half
    // the screen.
    const ui::Rect r = view->Banner()->GetComponent<ui::RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.y + r.height, 720.0f, 0.5f) << "docked to the top edge";
    EXPECT_NEAR(r.x + r.width / 2, 640.0f, 0.5f) << "centred, leaving the corners free";
    EXPECT_LT(r.width, 640.0f);
    EXPECT_GT(r.height, 40.0f);
    sdk->HideBanner();
    world.Step();
    EXPECT_FALSE(view->Banner()->ActiveSelf());
}

TEST_F(AdScreenViewTest, AnInterstitialCoversTheGameHoldsItsKeysAndClosesByItsButton) {
    sdk->SetConsent(true);
    Init();
    world.RunSeconds(1.1);
    sdk->ShowInterstitial();
    world.Step();
    ASSERT_TRUE(view->Interstitial()->IsActiveInHierarchy());
    EXPECT_FALSE(view->CloseButton()->gameObject().IsActiveInHierarchy()) << "no close button at first";
    EXPECT_NE(view->CountdownText().find("You can close this in"), std::string::npos);
    world.input.Press(engine::Key::F);
    world.Step();
    EXPECT_FALSE(world.input.GetKey(engine::Key::F)) << "the game reads no key under the advert";
    TapScreen(640, 360);
    EXPECT_EQ(gameTaps, 0);
    world.RunSeconds(3.0);
    Tap(view->CloseButton());
    EXPECT_FALSE(sdk->IsAdShowing());
    world.Step();
    EXPECT_FALSE(view->Interstitial()->IsActiveInHierarchy());
    // The key was pressed once under the advert and not again, so the hold masks a key that is
    // down and does not discard it.
    EXPECT_TRUE(world.input.GetKey(engine::Key::F)) << "keys come back when it closes";
}

TEST_F(AdScreenViewTest, ARewardedVideoCountsDownAndWarnsBeforeAnEarlyClose) {
    sdk->SetConsent(true);
    Init();
    world.RunSeconds(1.1);
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    int rewards = 0;
    sdk->rewardedVideoAdRewarded.Add([&](const ads::Placement&) { ++rewards; });
    sdk->ShowRewardedVideo();
    world.RunSeconds(5.0);
    // Five seconds have played and ten are left, so the video lasts 15 s with these settings.
    EXPECT_EQ(view->CountdownText(), "Reward in 10 s");
    Tap(view->CloseButton());
    world.Step();
    ASSERT_TRUE(view->Warning()->IsActiveInHierarchy());
    Tap(view->WarnResumeButton());
    world.Step();
    EXPECT_FALSE(view->Warning()->IsActiveInHierarchy());
    // Covers the ten seconds left, even if the few frames under the warning did not count. The
    // video then closes without a tap.
    world.RunSeconds(10.1);
    EXPECT_EQ(rewards, 1) << "watched to the end, it pays";
    EXPECT_FALSE(sdk->IsAdShowing());
}

}  // namespace

namespace {

TEST_F(AdScreenViewTest, ThePrivacyButtonAsksTheConsentQuestionAgainAndTheNewAnswerHolds) {
    sdk->SetConsent(true);
    Init();
    world.Step();
    engine::GameObject* go = world.CreateGameObject("Privacy", &gameButton->gameObject());
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->sizeDelta = {200, 80};
    go->AddComponent<ui::Image>();
    ui::Button* privacy = go->AddComponent<ui::Button>();
    // Adding the component beside the button is all the wiring needed: the test connects no click
    // handler itself.
    go->AddComponent<ads::ConsentButton>();
    world.Step();
    Tap(privacy);
    ASSERT_TRUE(sdk->IsConsentFormShowing());
    world.Step();
    Tap(view->ConsentNoButton());
    ASSERT_TRUE(sdk->Consent().has_value());
    EXPECT_FALSE(*sdk->Consent());
    // The first answer was yes, so this one count comes from the form's No button.
    EXPECT_EQ(sdk->CallCount("SetConsent(non-personalised)"), 1);
}

}  // namespace
