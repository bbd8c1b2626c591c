/*
 * Runs the level loader in a small made-up game and checks which scene it loads, what covers the
 * screen meanwhile and what it stores. The fixture writes six scenes, a build list and an overlay
 * template to a temporary content folder, starts in the main menu and adds Prefs, the loader and
 * the loading screen. A load call takes effect at the next world->Step(), so overlays and adverts
 * are checked before that step and the new scene after it. The same loader pointer stays in use
 * across loads, since the loader outlives the scenes it replaces.
 */
#include <fstream>

#include "StateTestSupport.h"

namespace {

// Content: three menu scenes, then three level scenes; firstLevelIndex is 3.
class LevelLoaderTest : public state_test::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        content = dir / "content";
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates");
        const char* names[] = {"MainMenu", "LevelSelection", "WeaponSelection", "L0", "L1", "L2"};
        nlohmann::json list = nlohmann::json::array();
        for (const char* n : names) {
            // The order of this list sets the scene indexes: MainMenu is 0, L0 is 3 and L2 is 5. A
            // scene added before L0 would need a new firstLevelIndex.
            list.push_back(n);
            Write("scenes/" + std::string(n) + ".json",
                  {{"kind", "scene"}, {"objects", {{{"name", std::string(n) + "Root"}}}}});
        }
        Write("build-list.json", {{"scenes", list}});
        Write("templates/Overlay.json", {{"kind", "template"}, {"object", {{"name", "Overlay"}}}});
        world->SetContentRoot(content.string());
        ASSERT_TRUE(world->LoadSceneNow("MainMenu"));
        prefs = AddPrefs();
        auto* go = world->CreateGameObject("Loader");
        // The object stays inactive until its components have their fields, so they wake with the
        // level counts and the overlay template in place.
        go->SetActive(false);
        loader = go->AddComponent<state::LevelLoader>();
        loader->totalLevels = 3;
        loader->firstLevelIndex = 3;
        overlay = go->AddComponent<menus::LoadingScreenManager>();
        overlay->loadingScreenTemplate = world->resources.Load<engine::Template>("templates/Overlay");
        go->SetActive(true);
    }
    void Write(const std::string& rel, const nlohmann::json& j) { std::ofstream(content / rel) << j.dump(); }
    int OverlaysInScene() {
        int n = 0;
        for (engine::GameObject* root : world->ActiveScene().Roots()) n += root->Name() == "Overlay" ? 1 : 0;
        return n;
    }

    std::filesystem::path content;
    state::Prefs* prefs = nullptr;
    state::LevelLoader* loader = nullptr;
    menus::LoadingScreenManager* overlay = nullptr;
};

TEST_F(LevelLoaderTest, LevelIndexAndSceneNumberTranslate) {
    loader->LoadLevel(0);
    EXPECT_EQ(world->ActiveSceneIndex(), 0) << "the load waits for the end of the frame";
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "L0");
    EXPECT_EQ(world->ActiveSceneIndex(), 3);
    EXPECT_EQ(loader->GetLevelIdx(), 0);
    // Level 2 is scene 3 + 2 = 5, and 5 - 3 gives 2 again. This load starts from a level, not from
    // a menu.
    loader->LoadLevel(2);
    world->Step();
    EXPECT_EQ(world->ActiveSceneIndex(), 5);
    EXPECT_EQ(loader->GetLevelIdx(), 2);
    loader->GoToLevelSelection();
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "LevelSelection");
    loader->GoToWeaponSelection();
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "WeaponSelection");
    loader->GoToMainMenu();
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "MainMenu");
}

TEST_F(LevelLoaderTest, LevelScenesComeBehindTheOverlayMenusDoNot) {
    loader->GoToLevelSelection();
    // Counted before the step: afterwards an overlay shown by mistake would have gone with the old
    // scene, and the count would be 0 anyway.
    EXPECT_EQ(OverlaysInScene(), 0);
    world->Step();
    loader->LoadLevel(1);
    EXPECT_EQ(OverlaysInScene(), 1) << "the overlay covers the old screen until it is replaced";
    EXPECT_TRUE(overlay->IsVisible());
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "L1");
    EXPECT_EQ(OverlaysInScene(), 0) << "it went with the old scene";
    loader->RestartLevel();
    EXPECT_EQ(OverlaysInScene(), 1) << "a restart shows it every time";
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "L1");
}

TEST_F(LevelLoaderTest, LevelScenesAskForAnInterstitialFirst) {
    ads::NetworkSettings net;
    // With full fill and a load time of 0.1 s, the 0.5 s run below is long enough to have an
    // advert ready.
    net.interstitialFillRate = 1.0f;
    net.loadTime = 0.1f;
    ads::AdSdk& sdk = ads::AdSdk::Install(*world, net);
    auto* go = world->CreateGameObject("Ads");
    go->SetActive(false);
    go->AddComponent<services::AdsManager>()->appKey = "test";
    go->SetActive(true);
    world->RunSeconds(0.5);
    ASSERT_TRUE(sdk.IsInterstitialReady());
    loader->GoToWeaponSelection();
    world->Step();
    EXPECT_EQ(sdk.InterstitialShowCount(), 0) << "menu scenes show no advert";
    loader->LoadLevel(0);
    EXPECT_EQ(sdk.InterstitialShowCount(), 1);
    EXPECT_EQ(OverlaysInScene(), 1);
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "L0");
    loader->RestartLevel();  // none ready now: the restart goes on without one
    EXPECT_EQ(sdk.InterstitialShowCount(), 1);
    world->Step();
    EXPECT_EQ(world->ActiveScene().Name(), "L0");
}

TEST_F(LevelLoaderTest, UnlockAndClearStayWithinTheLevelCount) {
    loader->LoadLevel(2);  // the last level
    world->Step();
    // Counted after the load, so that only UnlockNextLevel can change it. The next level would be
    // 2 + 1 = 3, which equals totalLevels and is one past the last index.
    const auto before = Store().Entries().size();
    loader->UnlockNextLevel();
    EXPECT_EQ(Store().Entries().size(), before) << "nothing after the last level";
    loader->ClearCurrentLevel();
    EXPECT_TRUE(prefs->IsLevelCleared(2));

    loader->GoToWeaponSelection();  // scene 2: level index -1
    world->Step();
    ASSERT_EQ(loader->GetLevelIdx(), -1);
    const auto inMenu = Store().Entries().size();
    loader->ClearCurrentLevel();
    EXPECT_EQ(Store().Entries().size(), inMenu);
    EXPECT_FALSE(Store().HasKey("IsClearedLevelNumber-1"));
    loader->GoToMainMenu();  // scene 0: level index -3, so the next level is -2
    world->Step();
    // The main menu is needed here: from the weapon selection the next level would be -1 + 1 = 0,
    // a real level, and the negative case would go untested.
    loader->UnlockNextLevel();
    EXPECT_EQ(Store().Entries().size(), inMenu);
}

TEST_F(LevelLoaderTest, CurrentLevelIsTheEndOfTheUnbrokenRun) {
    EXPECT_EQ(loader->GetCurrentLevel(), 0);
    EXPECT_EQ(loader->LevelsUnlocked(), 1) << "level 0 counts when nothing is stored";
    EXPECT_EQ(loader->LevelsCleared(), 0);
    EXPECT_FALSE(loader->IsEveryLevelUnlocked());
    loader->totalLevels = 4;
    // Level 0 is open by default, so 0, 1 and 3 are unlocked: three in all, while the run from 0
    // ends at 1.
    prefs->SetLevelUnlockStatus(1, true);
    prefs->SetLevelUnlockStatus(3, true);
    EXPECT_EQ(loader->GetCurrentLevel(), 1) << "level 3 lies beyond the locked gap at 2";
    EXPECT_EQ(loader->LevelsUnlocked(), 3);
    loader->UnlockAllLevels();
    EXPECT_TRUE(loader->IsEveryLevelUnlocked());
    EXPECT_EQ(loader->GetCurrentLevel(), 3);
    // A stored false beats the default of level 0. The run is then empty, yet the answer is 0, not
    // -1.
    prefs->SetLevelUnlockStatus(0, false);
    EXPECT_EQ(loader->GetCurrentLevel(), 0);
    loader->totalLevels = 0;
    EXPECT_EQ(loader->GetCurrentLevel(), 0);
    EXPECT_TRUE(loader->IsEveryLevelUnlocked());
}

TEST_F(LevelLoaderTest, ADuplicateLoaderIsDestroyedAndTheFirstKept) {
    loader->LoadLevel(0);
    world->Step();
    auto* go = world->CreateGameObject("Loader again");
    go->SetActive(false);
    auto* second = go->AddComponent<state::LevelLoader>();
    // The Ref turns false once the component is gone, while the raw pointer would dangle and could
    // not be tested.
    engine::Ref<state::LevelLoader> secondRef(second);
    go->SetActive(true);
    world->Step();
    EXPECT_EQ(state::LevelLoader::Instance(), loader);
    EXPECT_FALSE(secondRef);
}

TEST_F(LevelLoaderTest, TimedOverlayWaitsForScaledTime) {
    overlay->ShowLoadingScreenFor(2);
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_EQ(OverlaysInScene(), 1);
    world->time.SetTimeScale(0);
    // Five seconds exceed the two asked for, but at scale 0 none of them count. Both seconds still
    // remain afterwards: 1.9 is too short, 1.9 + 0.2 = 2.1 is enough.
    world->RunSeconds(5);
    EXPECT_TRUE(overlay->IsVisible()) << "time scale 0 holds the hide";
    world->time.SetTimeScale(1);
    world->RunSeconds(1.9);
    EXPECT_TRUE(overlay->IsVisible());
    world->RunSeconds(0.2);
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_EQ(OverlaysInScene(), 0);

    overlay->ShowLoadingScreenFor(1);
    // The hide finds its object already destroyed when the second is up. It must still run to its
    // end, or IsVisible would stay true with nothing on screen.
    world->DestroyImmediate(overlay->loadingScreen.Get());  // gone by other means
    world->RunSeconds(1.1);
    EXPECT_FALSE(overlay->IsVisible()) << "the hide still clears the flag";
}

}  // namespace
