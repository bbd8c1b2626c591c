// The shipped game with the network off, and the first start's consent question: every ad path takes
// its failure branch with words a player can read, and nothing is asked of the network before the
// player has answered.
#include "E2eSupport.h"

#include "platform/ads/AdScreenView.h"
#include "platform/ads/AdSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "support/ResultCheck.h"

namespace {

class OfflineAdsTest : public e2e::GameTest {
protected:
    // Destroys the old world before building the new one; the assignment alone would construct the
    // second world while the first was still alive. The offline option goes in with the platform,
    // and that is installed before the scene loads, so the first scene already starts without a
    // network.
    void StartOffline() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::World& w = *world;
        w.log.SetEcho(false);
        w.log.SetCapture(true);
        w.random.Seed(e2e::kSeed);
        app::RegisterAllTypes(w);
        w.SetContentRoot(MFPS_SOURCE_DIR "/content");
        app::InstallPlatform(w, (dir / "data").string(), e2e::kSeed, app::PlatformOptions{.offline = true});
        ASSERT_TRUE(testsupport::Succeeded(w.LoadSceneNow(0)));
    }
    // Looked up in the current world on each call, because a reference kept across StartOffline
    // would point into the destroyed world. The platform must be installed first: the result is
    // dereferenced unchecked.
    ads::AdSdk& Sdk() { return *world->GetService<ads::AdSdk>(); }
    void Click(const std::string& path) {
        ui::EventSystem::Of(*world).ClickPath(path);
        world->RunSeconds(0.5);
    }
    /// The texts of every active Text under objects with this name.
    std::string TextsUnder(const std::string& name) {
        // The bar after each text keeps a search from matching across two neighbours. An object
        // that is not found gives an empty string, so a search for a word in it fails as it
        // should.
        std::string all;
        if (engine::GameObject* go = world->Find(name))
            for (ui::Text* t : go->GetComponentsInChildren<ui::Text>()) all += t->text + "|";
        return all;
    }
};

TEST_F(OfflineAdsTest, TheFirstStartAsksForConsentBeforeAnyRequestAndKeepsTheAnswer) {
    StartGame();
    ASSERT_TRUE(Sdk().IsConsentFormShowing());
    // Short enough that the question is still unanswered, which is the state the next two checks
    // are about.
    world->RunSeconds(0.2);
    EXPECT_EQ(Sdk().CallCount("SetConsent(non-personalised)"), 0);
    EXPECT_FALSE(Sdk().IsBannerLoaded());
    world->RunSeconds(3);  // the headless player taps "not personalised"
    EXPECT_FALSE(Sdk().IsConsentFormShowing());
    EXPECT_EQ(Sdk().CallCount("SetConsent(non-personalised)"), 1);
    EXPECT_TRUE(Sdk().IsBannerVisible()) << "the main menu's banner, requested after the answer";

    StartGame();  // the next launch remembers
    // This sees only a form open right now; the call count below also catches one that opened and
    // closed during the start.
    EXPECT_FALSE(Sdk().IsConsentFormShowing());
    EXPECT_EQ(Sdk().CallCount("ShowConsentForm"), 0);
}

TEST_F(OfflineAdsTest, TheSettingsPanelsPrivacyButtonAsksAgainAndKeepsTheNewAnswer) {
    StartGame();
    world->RunSeconds(3);  // the first question, answered "not personalised"
    ASSERT_FALSE(Sdk().IsConsentFormShowing());
    Click("SettingsBtn");
    Click("/SettingsPanel/Panel/PrivacyBtn");
    ASSERT_TRUE(Sdk().IsConsentFormShowing()) << Errors();
    ads::AdScreenView* view = world->FindObjectOfType<ads::AdScreenView>();
    ASSERT_TRUE(view);
    // The path comes from the view itself, so the test does not depend on where the form sits in
    // the scene.
    Click(view->ConsentYesButton()->gameObject().Path());
    EXPECT_FALSE(Sdk().IsConsentFormShowing());
    EXPECT_EQ(Sdk().CallCount("SetConsent(personalised)"), 1);
    StartGame();
    // Guards the dereference below: an empty optional means no answer was kept, while false would
    // be the first answer, "not personalised".
    ASSERT_TRUE(Sdk().Consent().has_value());
    EXPECT_TRUE(*Sdk().Consent()) << "the changed answer is the one kept";
}

TEST_F(OfflineAdsTest, OfflineThePromoBoxSaysSoAndTheShopOffersNoVideo) {
    StartOffline();
    // The same three seconds bring up the banner in the first test, so its absence here is not a
    // matter of waiting too briefly.
    world->RunSeconds(3);
    EXPECT_NE(TextsUnder("CrossPromotion").find("OFFLINE"), std::string::npos)
        << TextsUnder("CrossPromotion");
    EXPECT_FALSE(Sdk().IsBannerVisible());

    state::LevelLoader::Instance()->GoToWeaponSelection();
    world->RunSeconds(3);
    EXPECT_FALSE(Sdk().IsRewardedVideoAvailable());
    Click("GetCoinsBtn");
    // Gathers the active texts of the whole world, so the message counts wherever the shop puts
    // it.
    const std::string all = [&] {
        std::string s;
        world->ForEachObject(
            [&](engine::GameObject& go) {
                for (ui::Text* t : go.GetComponents<ui::Text>()) s += t->text + "|";
            },
            /*includeInactive=*/false);
        return s;
    }();
    EXPECT_NE(all.find("No video is ready right now"), std::string::npos) << all;
    EXPECT_EQ(Sdk().RewardedShowCount(), 0);
}

}  // namespace
