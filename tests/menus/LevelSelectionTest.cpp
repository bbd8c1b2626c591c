/*
 * Drives the level selection screen by tapping its objects, then reads the result from the tiles,
 * the info panel, the popups and the active scene. A test first writes its progress to the store,
 * then calls Open, which loads the scene and finds the screen; what is stored decides the level
 * selected at the start. Most checks go through ExpectSelected, which looks at all the tiles, and
 * ArrowTiles, which tells the current level from the one merely selected. The later tests follow
 * PLAY, which either starts the level or first warns about the equipped weapon.
 */
#include <cmath>

#include "MenuTestSupport.h"
#include "menus/LevelSelection.h"
#include "platform/audio/AudioSource.h"

namespace {

using menus::LevelSelection;

// Only a prefix: Tile adds the number, counted from 1, so Tile(0) ends in "Level1" while the
// stored keys and the records count from 0.
constexpr const char* kTiles = "/Canvas/LevelsScroll/Content/Level";

class LevelSelectionTest : public menus_test::MenuTest {
protected:
    /// Levels 0 .. unlocked - 1 stored as unlocked, the first `cleared` as cleared.
    void Progress(int unlocked, int cleared = 0, int weapon = 0) {
        // Call this before Open, since the screen picks its level while it loads. Progress(3, 2)
        // unlocks levels 0 to 2 and clears 0 and 1. It writes only these keys and never locks a
        // level again.
        for (int i = 0; i < unlocked; ++i) Store().SetInt("IsUnlockedLevelNumber" + std::to_string(i), 1);
        for (int i = 0; i < cleared; ++i) Store().SetInt("IsClearedLevelNumber" + std::to_string(i), 1);
        Store().SetInt("SelectedWeapon", weapon);
    }
    void Open() {
        // Time is stopped before the load so that a test can see the screen set the scale back to
        // 1.
        world->time.SetTimeScale(0.0f);
        Load("LevelSelection");
        screen = world->FindObjectOfType<LevelSelection>();
        ASSERT_TRUE(screen);
        // The loops over the tiles count to 5, and Border indexes this list.
        ASSERT_EQ(screen->levelBorderImgs.size(), 5u);
    }
    static std::string Tile(int i) { return kTiles + std::to_string(i + 1); }
    ui::Image& Border(int i) { return *screen->levelBorderImgs.at(std::size_t(i)); }
    math::Vector2 BorderSize(int i) { return Border(i).GetRectTransform()->Size(); }
    /// Which tiles carry the arrow, as their indices.
    std::vector<int> ArrowTiles() {
        std::vector<int> on;
        for (int i = 0; i < 5; ++i)
            if (Find(Tile(i) + "/CurrentLevelArrow")) on.push_back(i);
        return on;
    }
    /// The selected tile by its look: the selected sprite, tint and size.
    void ExpectSelected(int selected) {
        // Checks the other tiles too, so a tile that keeps the selected look after the selection
        // has moved on fails here.
        for (int i = 0; i < 5; ++i) {
            const bool sel = i == selected;
            EXPECT_EQ(Border(i).sprite, sel ? screen->selectedLvlBorderSprite : screen->normalLvlBorderSprite)
                << i;
            EXPECT_EQ(Border(i).color, sel ? screen->selectedLvlBorderClr : screen->normalLvlBorderClr) << i;
            // The selected tile grows by a fifth: 400 x 260 becomes 480 x 312.
            const math::Vector2 want = sel ? screen->levelBGSize * 1.2f : screen->levelBGSize;
            EXPECT_NEAR(BorderSize(i).x, want.x, 1e-3f) << i;
            EXPECT_NEAR(BorderSize(i).y, want.y, 1e-3f) << i;
        }
        EXPECT_EQ(screen->selectedLvlIdx, selected);
    }
    // Refers to the loaded record itself, not a copy, which is how two tests below change the
    // recommended weapon that the screen sees.
    const state::Level& LevelRecord(int i) {
        return *world->resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath)
                    ->levels.at(std::size_t(i));
    }

    // Null until Open. The world owns the object, so the pointer must not be used after a scene
    // change or MakeWorld; Open finds the new one.
    LevelSelection* screen = nullptr;
};

TEST_F(LevelSelectionTest, FreshInstallationSelectsTheFirstTileAndLocksTheRest) {
    Open();
    EXPECT_EQ(world->time.TimeScale(), 1.0f);
    // With equal sprites, the sprite check in ExpectSelected could not tell a selected tile from
    // the others.
    ASSERT_NE(screen->selectedLvlBorderSprite, screen->normalLvlBorderSprite);
    EXPECT_NEAR(screen->levelBGSize.x, 400.0f, 1e-3f);
    EXPECT_NEAR(screen->levelBGSize.y, 260.0f, 1e-3f);
    ExpectSelected(0);
    EXPECT_TRUE(Shown(Tile(0) + "/NameTxt"));
    EXPECT_FALSE(Shown(Tile(0) + "/Lock"));
    for (int i = 1; i < 5; ++i) {
        EXPECT_TRUE(Shown(Tile(i) + "/Lock")) << i;
        EXPECT_FALSE(Shown(Tile(i) + "/NameTxt")) << i;
    }
    EXPECT_EQ(ArrowTiles(), std::vector<int>{0});
    const auto* arrow = Get<ui::RectTransform>(Tile(0) + "/CurrentLevelArrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->anchoredPosition, math::Vector2(0.0f, -90.0f)) << "90 below its place in the template";
    EXPECT_EQ(screen->levelsScrollRect->HorizontalNormalizedPosition(), 0.0f);

    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "0");
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/CompletionRewardTxt"), std::to_string(LevelRecord(0).clearReward));
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/HeadshotRewardTxt"),
              std::to_string(LevelRecord(0).rewardPerHeadshot));
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/RecommendedWeaponName"), "Pistol");
    EXPECT_EQ(screen->recommendedWeaponImg->sprite, WeaponRecord(0)->weaponImage);
    // The comparison above would also pass if both pictures were null.
    EXPECT_TRUE(screen->recommendedWeaponImg->sprite);

    EXPECT_EQ(sdk->CallCount("DisplayBanner"), 1);
    EXPECT_EQ(menus::AudioManager::Instance()->musicSource->volume, 1.0f);
    EXPECT_EQ(world->log.ErrorCount(), 0)
        << (world->log.Entries().empty() ? "" : world->log.Entries().back().text);
}

// What is stored, then what is expected. With five tiles the scroll position is the selected index
// over 4: level 2 gives 2 / 4 = 0.5 and level 4 gives 1.
struct ProgressCase {
    int unlocked;
    int cleared;
    int selected;
    float scroll;
};

class LevelSelectionProgressTest : public LevelSelectionTest,
                                   public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelSelectionProgressTest, TheFurthestUnlockedLevelIsSelectedMarkedAndScrolledTo) {
    const ProgressCase c = GetParam();
    Progress(c.unlocked, c.cleared);
    Store().SetInt("Cash", 1234);
    Open();
    ExpectSelected(c.selected);
    EXPECT_EQ(ArrowTiles(), std::vector<int>{c.selected});
    EXPECT_FLOAT_EQ(screen->levelsScrollRect->HorizontalNormalizedPosition(), c.scroll);
    for (int i = 0; i < 5; ++i) {
        // Cleared levels look like any other unlocked level.
        EXPECT_EQ(Shown(Tile(i) + "/Lock"), i >= c.unlocked) << i;
        EXPECT_EQ(Shown(Tile(i) + "/NameTxt"), i < c.unlocked) << i;
    }
    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "1234");
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/CompletionRewardTxt"),
              std::to_string(LevelRecord(c.selected).clearReward));
}

// The last two cases differ only in the cleared levels, which shows that these do not move the
// selection.
INSTANTIATE_TEST_SUITE_P(Progress, LevelSelectionProgressTest,
                         ::testing::Values(ProgressCase{1, 0, 0, 0.0f}, ProgressCase{3, 2, 2, 0.5f},
                                           ProgressCase{5, 5, 4, 1.0f}, ProgressCase{5, 0, 4, 1.0f}));

// A gap in the stored unlocks: the current level ends the unbroken run from level 0, though the
// level after the gap is unlocked and can be picked.
TEST_F(LevelSelectionTest, TheCurrentLevelIsTheEndOfTheUnbrokenRunOfUnlockedLevels) {
    // Levels 0, 1 and 3 end up unlocked and 2 stays locked, so the run stops at 1.
    Progress(2);
    Store().SetInt("IsUnlockedLevelNumber3", 1);
    Open();
    ExpectSelected(1);
    EXPECT_EQ(ArrowTiles(), std::vector<int>{1});
    EXPECT_FALSE(Shown(Tile(3) + "/Lock"));
    Click(Tile(3));
    ExpectSelected(3);
    EXPECT_EQ(ArrowTiles(), std::vector<int>{1}) << "the arrow stays where it was made";
}

TEST_F(LevelSelectionTest, TappingAnotherUnlockedTileSelectsItAndShowsItsInformation) {
    // The screen opens on level 3 and scrolls to 3 / 4 = 0.75. Arrow and scroll position must
    // still show that level after the tap on tile 1.
    Progress(4);
    Open();
    const int clicks = Clicks();
    Click(Tile(1));
    ExpectSelected(1);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/CompletionRewardTxt"), std::to_string(LevelRecord(1).clearReward));
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/HeadshotRewardTxt"),
              std::to_string(LevelRecord(1).rewardPerHeadshot));
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/RecommendedWeaponName"),
              LevelRecord(1).recommendedWeapon->weaponName);
    EXPECT_EQ(ArrowTiles(), std::vector<int>{3});
    EXPECT_FLOAT_EQ(screen->levelsScrollRect->HorizontalNormalizedPosition(), 0.75f)
        << "only the start scrolls";
}

TEST_F(LevelSelectionTest, TappingTheSelectedTileOnlyPlaysTheClick) {
    Progress(2);
    Open();
    Border(1).color = math::Vector4(0.1f, 0.2f, 0.3f, 1.0f);  // a selection pass would paint it back
    const int clicks = Clicks();
    Click(Tile(1));
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Border(1).color, math::Vector4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(CountLive("Popup"), 0);
}

TEST_F(LevelSelectionTest, TappingALockedTileShowsTheLockedPopupAndKeepsTheSelection) {
    Open();
    const std::string infoBefore = TextOf("/Canvas/InfoPanel/CompletionRewardTxt");
    Click(Tile(2));
    ExpectSelected(0);
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/CompletionRewardTxt"), infoBefore);
    ASSERT_EQ(CountLive("Popup"), 1);
    EXPECT_EQ(TextOf("/Popup/Panel/HeadingTxt"), screen->levelLockedHeading);
    EXPECT_EQ(TextOf("/Popup/Panel/MsgTxt"), screen->levelLockedMsg);
    EXPECT_EQ(TextOf("/Popup/Panel/PositiveBtn/Label"), "OK");
    EXPECT_TRUE(Shown("/Popup/Panel/PositiveBtn"));
    EXPECT_FALSE(Shown("/Popup/Panel/NegativeBtn"));
    EXPECT_FALSE(Shown("/Popup/Panel/CloseBtn"));
    EXPECT_EQ(Get<ui::RectTransform>("/Popup/Panel/PositiveBtn")->anchoredPosition.x, 0.0f);

    // Counted afresh, because the tap on the tile came before this point and only the popup's own
    // click is meant.
    const int clicks = Clicks();
    Click("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(CountLive("Popup"), 0);
    EXPECT_EQ(Clicks(), clicks + 1);
}

TEST_F(LevelSelectionTest, AnOpenPopupKeepsTapsFromTheScreenBeneath) {
    // Tile 3 is the first locked one, and level 2 is selected with the pistol equipped, so one
    // setup gives both the locked popup and the weapon warning.
    Progress(3);
    Open();
    Click(Tile(3));  // locked
    ASSERT_EQ(CountLive("Popup"), 1);
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(SceneName(), "LevelSelection") << "the dimmed PLAY starts nothing";
    EXPECT_EQ(CountLive("Popup"), 1);
    Click("/Popup/Panel/PositiveBtn");
    ASSERT_EQ(CountLive("Popup"), 0);

    Click("/Canvas/PlayBtn");  // level 2 recommends a stronger weapon than the pistol
    ASSERT_EQ(CountLive("Popup"), 1);
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(CountLive("Popup"), 1) << "no second warning stacked on the first";
    EXPECT_EQ(SceneName(), "LevelSelection");
}

// Level 3 recommends weapon 3 in the shipped catalogue.
struct PlayCase {
    int equipped;
    bool warns;
};

class LevelSelectionPlayTest : public LevelSelectionTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(LevelSelectionPlayTest, PlayWarnsOnlyWhenTheEquippedWeaponComesBeforeTheRecommendedOne) {
    Progress(4, 3, GetParam().equipped);
    Open();
    // These two pin down what the cases rest on: if the shipped catalogue changes, the test stops
    // here rather than at a puzzling popup count.
    ASSERT_EQ(screen->selectedLvlIdx, 3);
    ASSERT_EQ(screen->weaponsInfo->IndexOf(LevelRecord(3).recommendedWeapon), 3);
    const int clicks = Clicks();
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(Clicks(), clicks + 1);
    if (GetParam().warns) {
        EXPECT_EQ(SceneName(), "LevelSelection");
        EXPECT_EQ(CountLive("Popup"), 1);
    } else {
        EXPECT_EQ(SceneName(), "Level4");
        // The level scenes come after three others, so level index 3 is scene 3 + 3 = 6.
        EXPECT_EQ(world->ActiveSceneIndex(), 6);
    }
}

// The cases sit on both sides of the limit: weapon 2 is one short of the recommended 3 and warns,
// while 3 itself is enough.
INSTANTIATE_TEST_SUITE_P(Weapons, LevelSelectionPlayTest,
                         ::testing::Values(PlayCase{0, true}, PlayCase{2, true}, PlayCase{3, false},
                                           PlayCase{4, false}));

TEST_F(LevelSelectionTest, PlayStartsTheSelectedLevelBehindAnInterstitialAndTheLoadingOverlay) {
    Progress(3);
    Open();
    world->RunSeconds(0.3);  // the interstitial loads
    ASSERT_TRUE(sdk->IsInterstitialReady());
    // Level 1 recommends the pistol, which is equipped, so PLAY goes straight on. Level 2,
    // selected at the start, would raise the weapon warning instead.
    Click(Tile(1));
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(SceneName(), "Level2");
    EXPECT_EQ(world->ActiveSceneIndex(), 4);
    EXPECT_EQ(sdk->InterstitialShowCount(), 1);
    ASSERT_TRUE(menus::LoadingScreenManager::Instance());
    EXPECT_TRUE(menus::LoadingScreenManager::Instance()->IsVisible());
}

TEST_F(LevelSelectionTest, TheWeaponWarningLeadsToTheShopOrStartsTheLevelOrCloses) {
    Progress(3);
    Open();
    Click("/Canvas/PlayBtn");  // level 2 recommends weapon 1; the pistol is equipped
    ASSERT_EQ(CountLive("Popup"), 1);
    EXPECT_EQ(TextOf("/Popup/Panel/HeadingTxt"), screen->weaponWarningHeading);
    EXPECT_EQ(TextOf("/Popup/Panel/MsgTxt"), screen->weaponWarningMsg);
    EXPECT_EQ(TextOf("/Popup/Panel/PositiveBtn/Label"), "WEAPONS");
    EXPECT_EQ(TextOf("/Popup/Panel/NegativeBtn/Label"), "START");
    EXPECT_TRUE(Shown("/Popup/Panel/CloseBtn"));

    int clicks = Clicks();
    Click("/Popup/Panel/CloseBtn");
    EXPECT_EQ(CountLive("Popup"), 0);
    EXPECT_EQ(SceneName(), "LevelSelection");
    EXPECT_EQ(Clicks(), clicks + 1);

    // Closing the popup changed nothing, so PLAY warns again. The clicks are counted after it,
    // which leaves just the answer's click to be added.
    Click("/Canvas/PlayBtn");
    clicks = Clicks();
    Click("/Popup/Panel/NegativeBtn");
    EXPECT_EQ(SceneName(), "Level3");
    EXPECT_EQ(Clicks(), clicks + 1);
}

TEST_F(LevelSelectionTest, TheWeaponWarningsPositiveAnswerOpensTheShop) {
    Progress(2);
    Store().SetInt("SelectedWeapon", 0);
    Open();
    // Level 1 recommends the pistol in the shipped data; make it ask for a stronger one.
    const_cast<state::Level&>(LevelRecord(1)).recommendedWeapon = WeaponRecord(2);
    // The record was changed after the screen opened, so this works only while PLAY reads the
    // recommended weapon at the moment of the tap.
    Click("/Canvas/PlayBtn");
    ASSERT_EQ(CountLive("Popup"), 1);
    Click("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(SceneName(), "WeaponSelection");
}

TEST_F(LevelSelectionTest, ARecommendedWeaponOutsideTheCatalogueNeverWarns) {
    auto foreign = std::make_unique<state::Weapon>();
    foreign->weaponName = "Prototype";
    const auto* prototype =
        static_cast<const state::Weapon*>(world->resources.Add("Test/Prototype", std::move(foreign)));
    // Set before Open because the info panel shows the weapon's name from the start. The weapon
    // now belongs to the world's resources, so the plain pointer is good for as long as they keep
    // it.
    const_cast<state::Level&>(LevelRecord(0)).recommendedWeapon = prototype;
    Open();
    EXPECT_EQ(TextOf("/Canvas/InfoPanel/RecommendedWeaponName"), "Prototype");
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(SceneName(), "Level1");
}

TEST_F(LevelSelectionTest, WeaponsAndBackButtonsLeaveForTheShopAndTheMainMenu) {
    Open();
    Click("/Canvas/WeaponsBtn");
    EXPECT_EQ(SceneName(), "WeaponSelection");
    // The first tap has left the screen, so the second button needs a new world, and Open has to
    // find the screen again.
    MakeWorld();
    Open();
    Click("/Canvas/Header/BackBtn");
    EXPECT_EQ(SceneName(), "MainMenu");
}

// Level 0 stored as locked (a damaged or hand-edited save): nothing is selected and play does not
// start some other scene.
TEST_F(LevelSelectionTest, WithLevelZeroLockedPlayStartsNothing) {
    // A fresh installation has level 0 unlocked, so the lock must be stored as an explicit 0, and
    // before Open.
    Store().SetInt("IsUnlockedLevelNumber0", 0);
    Open();
    EXPECT_EQ(screen->selectedLvlIdx, -1);
    EXPECT_EQ(CountLive("Popup"), 1) << "the start tried to select it";
    // An open popup keeps taps from the screen beneath, so PLAY would not be reached at all with
    // this one still up. The step lets the removal take effect.
    world->Destroy(Find("/Popup"));
    world->Step();
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(SceneName(), "LevelSelection");
    // The scene name alone is not enough: it would still be the old one while a load was waiting
    // to happen.
    EXPECT_FALSE(world->IsSceneLoadPending());
    EXPECT_TRUE(world->log.Contains("no level is selected", true));
}

}  // namespace
