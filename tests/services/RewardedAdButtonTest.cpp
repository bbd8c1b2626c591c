// The ready-made rewarded-video button: clickable state follows availability, a click shows a video and
// the reward runs the button's own list.
#include <gtest/gtest.h>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"
#include "services/sdk/RewardedAdButton.h"

namespace {

using VantrelSDK::Ads::RewardedAdButton;

class RewardedAdButtonTest : public ::testing::Test {
protected:
    // The times are short so that running one second covers a load of 0.5 s and running two
    // seconds covers a video of 1 s. The manager's object is inactive until its key is set, and no
    // frame is stepped here; the first one comes from MakeButton.
    RewardedAdButtonTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        ads::NetworkSettings net;
        net.rewardedFillRate = 1.0f;
        net.loadTime = 0.5f;
        net.rewardedVideoDuration = 1.0f;
        sdk = &ads::AdSdk::Install(world, net);
        auto* go = world.CreateGameObject("Ads");
        go->SetActive(false);
        go->AddComponent<services::AdsManager>()->appKey = "k";
        go->SetActive(true);
    }
    RewardedAdButton* MakeButton() {
        auto* go = world.CreateGameObject("Reward");
        go->SetActive(false);
        // The Button and the listener are in place before activation, because the component looks
        // for a Button on its own object when it starts.
        go->AddComponent<ui::Button>();
        auto* r = go->AddComponent<RewardedAdButton>();
        r->onAdFinished.AddListener([this] { ++paid; });
        go->SetActive(true);
        world.Step();  // started
        return r;
    }
    engine::World world;
    ads::AdSdk* sdk = nullptr;
    int paid = 0;
};

TEST_F(RewardedAdButtonTest, ClickableStateFollowsAvailability) {
    RewardedAdButton* early = MakeButton();
    EXPECT_FALSE(early->button->interactable) << "nothing loaded yet";
    world.RunSeconds(1);
    EXPECT_TRUE(early->button->interactable) << "the availability event reached it";
    RewardedAdButton* late = MakeButton();
    EXPECT_TRUE(late->button->interactable) << "a button started after the last change asks the manager";
    // Both buttons depend on the same availability, so a click on one must switch off the other as
    // well.
    late->button->onClick.Invoke();
    world.Step();
    EXPECT_FALSE(early->button->interactable);
    EXPECT_FALSE(late->button->interactable);
}

TEST_F(RewardedAdButtonTest, ARewardRunsTheButtonsListAndADestroyedButtonIsSkipped) {
    RewardedAdButton* button = MakeButton();
    world.RunSeconds(1);
    button->button->onClick.Invoke();
    EXPECT_EQ(sdk->RewardedShowCount(), 1);
    world.RunSeconds(2);
    EXPECT_EQ(paid, 1);

    // Gives the next video time to load, so that the second click has something to show.
    world.RunSeconds(1);
    button->button->onClick.Invoke();
    // The 1 s video is still running at this point. Its reward must neither reach the removed
    // button's listener, which would raise paid to 2, nor log an error.
    world.DestroyImmediate(&button->gameObject());
    world.RunSeconds(2);  // the reward arrives after the button has gone
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(RewardedAdButtonTest, WithoutAButtonOnTheObjectItSaysSo) {
    auto* go = world.CreateGameObject("Lonely");
    go->AddComponent<RewardedAdButton>();
    world.Step();
    EXPECT_TRUE(world.log.Contains("no Button on the same object"));
}

}  // namespace
