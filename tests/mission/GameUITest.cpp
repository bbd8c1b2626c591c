// The HUD: health and ammunition from the kit's events, subscriptions following the HUD's own
// visibility, the level-jump panel; and the shipped screen templates, each built from the content
// folder.
#include <algorithm>

#include "ScreensTestSupport.h"
#include "mission/CombatCues.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/ui/PointerHandler.h"

namespace screens_test {
namespace {

// The tests compare colours exactly, so the HUD has to write these very values.
const math::Vector4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const math::Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

class GameUITest : public ScreensTest {
protected:
    // The order matters: the base set-up comes first, then the level, and only then can its
    // objects be found. A failed ASSERT here keeps the test body from running with null guns.
    void SetUp() override {
        ScreensTest::SetUp();
        LoadHudLevel();
        auto* arsenal = world->Find("Weapons")->GetComponent<kit::PlayerArsenal>();
        pistol = arsenal->GunAt(0);
        rifle = arsenal->GunAt(2);
        ASSERT_TRUE(pistol && rifle);
        hpText = world->Find("/GameUI/HealthTxt")->GetComponent<ui::Text>();
        hpIcon = world->Find("/GameUI/HealthIcon")->GetComponent<ui::Image>();
        ammoText = world->Find("/GameUI/AmmoTxt")->GetComponent<ui::Text>();
    }
    /// Runs game time until a reload started now has finished (1 s per step, one step).
    void FinishReload() { world->RunSeconds(1.1); }

    // These belong to the level SetUp() loads. A test that loads another level has to look up its
    // objects again, as loadDebugHud does with the HUD.
    kit::GunComponent* pistol = nullptr;
    kit::GunComponent* rifle = nullptr;
    ui::Text* hpText = nullptr;
    ui::Image* hpIcon = nullptr;
    ui::Text* ammoText = nullptr;
};

TEST_F(GameUITest, StartTakesTheIconColourAsTheNormalHealthColour) {
    const math::Vector4 green = hpIcon->color;
    EXPECT_EQ(hud->hpColorOld, green);
    // If the icon were white, the copy check that follows could pass on a number that was never
    // coloured.
    EXPECT_NE(green, kWhite) << "the template gives the icon a colour of its own";
    EXPECT_EQ(hpText->color, green) << "copied onto the number";
    EXPECT_EQ(hpText->text, "100") << "template text until the hit points change";
    EXPECT_EQ(hud->player.Get(), player);
    EXPECT_EQ(world->log.ErrorCount(), 0) << "the empty weapon entry is skipped quietly";
}

TEST_F(GameUITest, HealthIsRoundedDownClampedAtZeroAndRedBelowTwenty) {
    const math::Vector4 normal = hud->hpColorOld;
    struct Case {
        // The hit points to set, the text expected for them, and whether the number and the icon
        // turn red.
        float hitPoints;
        const char* shown;
        bool red;
    };
    // Healing from 15 to 40 turns both back to the normal colour.
    for (const Case c :
         {Case{19.9f, "19", true}, Case{20.0f, "20", false}, Case{-5.0f, "0", true}, Case{15.0f, "15", true},
          Case{40.0f, "40", false}, Case{0.5f, "0", true}, Case{1e30f, "2147483647", false}}) {
        SCOPED_TRACE(c.hitPoints);
        // The text is checked without a step in between, so the display has to follow the event
        // itself. The limit is strict: 19.9 shows 19 in red, 20 is normal. Values below zero show
        // 0, and 1e30 stops at the largest 32-bit int, as converting it directly would be
        // undefined.
        player->SetHitPoints(c.hitPoints);
        EXPECT_EQ(hpText->text, c.shown);
        EXPECT_EQ(hpText->color, c.red ? kRed : normal);
        EXPECT_EQ(hpIcon->color, c.red ? kRed : normal);
    }
}

TEST_F(GameUITest, DamageDeathAndHitsOnADeadPlayerAllReachTheDisplay) {
    // 100 - 75 leaves 25, and the next hit of 40 takes that to -15, which is shown as 0.
    player->ApplyDamage({75.0f});
    EXPECT_EQ(hpText->text, "25");
    player->ApplyDamage({40.0f});  // dies at -15
    ASSERT_TRUE(player->IsDead());
    EXPECT_EQ(hpText->text, "0");
    EXPECT_EQ(hpIcon->color, kRed);
    // The text already reads 0, so without this marker the check after the next hit would pass
    // even if no event came.
    hpText->text = "stale";
    player->ApplyDamage({10.0f});  // the kit sets a dead player's hit points to 0, raising the event
    EXPECT_EQ(hpText->text, "0");
}

// Low means that magazine and reserve together are no more than one full magazine, here 5. So 5/10
// and 5/5 are normal (15 and 10), 0/5 and 5/0 are low (5 each), and 5/100 is normal again.
TEST_F(GameUITest, AmmoTurnsRedWithATagAtOneMagazineLeftAndBackWhenTheGunHoldsMore) {
    ASSERT_TRUE(hud->ammoLowTxt);
    const auto tagShown = [this] { return hud->ammoLowTxt->gameObject().ActiveSelf(); };
    // The weapon set starts every listed gun, the last one last; what shows is the drawn pistol's.
    EXPECT_EQ(ammoText->text, "5/10");
    // Writes the reserve the pistol already has; the display must come out unchanged.
    pistol->SetAmmo(10);
    EXPECT_EQ(ammoText->text, "5/10");
    EXPECT_EQ(ammoText->color, kWhite);
    EXPECT_FALSE(tagShown());
    pistol->SetBulletsLeft(0);
    EXPECT_EQ(ammoText->text, "0/10");
    ASSERT_TRUE(pistol->TryReload());
    // The magazine was empty, so the reload moves 5 of the 10 spare rounds into it and leaves 5.
    FinishReload();
    EXPECT_EQ(ammoText->text, "5/5");
    EXPECT_EQ(ammoText->color, kWhite) << "10 rounds in all is more than one magazine";
    pistol->SetBulletsLeft(0);
    EXPECT_EQ(ammoText->text, "0/5");
    // Only red and green are compared, because an empty magazine also makes the text's alpha
    // pulse. Once the magazine is full, the whole colour is compared with kRed.
    EXPECT_EQ(ammoText->color.r, 1.0f);
    EXPECT_EQ(ammoText->color.g, 0.0f) << "red";
    EXPECT_TRUE(tagShown()) << "low ammunition is not shown by colour alone";
    EXPECT_TRUE(hud->AmmoLow());
    ASSERT_TRUE(pistol->TryReload());
    FinishReload();
    EXPECT_EQ(ammoText->text, "5/0");
    EXPECT_EQ(ammoText->color, kRed);
    pistol->SetAmmo(100);
    EXPECT_EQ(ammoText->text, "5/100");
    EXPECT_EQ(ammoText->color, kWhite) << "a gun holding more again shows the normal colour";
    EXPECT_FALSE(tagShown());
}

TEST_F(GameUITest, AnEmptyMagazinePulsesTheAmmunitionTextUntilItIsFilled) {
    // The size before the pulse is the baseline for the growth, and the size that has to return
    // afterwards.
    const int size = ammoText->fontSize;
    pistol->SetBulletsLeft(0);
    ASSERT_TRUE(hud->MagazineEmpty());
    // Over one heartbeat the text grows and fades and comes back.
    int largest = size, smallest = size;
    float faintest = 1.0f, strongest = 0.0f;
    // One pulse at 60 steps a second. The extremes are collected over all of it, so the test does
    // not depend on where in the pulse it starts.
    for (int i = 0; i < int(mission::CombatCues::kPulseSeconds * 60.0f); ++i) {
        world->Step();
        largest = std::max(largest, ammoText->fontSize);
        smallest = std::min(smallest, ammoText->fontSize);
        faintest = std::min(faintest, ammoText->color.a);
        strongest = std::max(strongest, ammoText->color.a);
    }
    // The text only grows from its normal size and never shrinks below it; the peak has to reach
    // the full growth exactly.
    EXPECT_EQ(smallest, size);
    EXPECT_EQ(largest, size + mission::GameUI::kAmmoPulseGrowth);
    EXPECT_LT(faintest, 0.6f);
    EXPECT_GT(strongest, 0.95f);

    pistol->SetBulletsLeft(3);
    // The size and the alpha are checked after a frame has run, and both must be back exactly,
    // with nothing left over from the pulse.
    world->Step();
    EXPECT_FALSE(hud->MagazineEmpty());
    EXPECT_EQ(ammoText->fontSize, size);
    EXPECT_EQ(ammoText->color.a, 1.0f);
}

TEST_F(GameUITest, TheColourTestUsesWhatTheGunHoldsWhenTheEventArrives) {
    // The mission's weapon set-up writes the magazine before the reserve and the capacity: the
    // first event sees the old reserve, and the next one puts text and colour right.
    pistol->bulletsPerClip = 12;
    pistol->SetBulletsLeft(2);  // 2 + old reserve 10 is at most the new capacity 12
    EXPECT_EQ(ammoText->color, kRed);
    // 2 + 48 = 50 is above the capacity of 12, so working the colour out anew at this event takes
    // the red away.
    pistol->SetAmmo(48);
    EXPECT_EQ(ammoText->text, "2/48");
    EXPECT_EQ(ammoText->color, kWhite);
}

TEST_F(GameUITest, TheAmmunitionShownIsTheDrawnGunsWhicheverGunChanges) {
    auto* arsenal = world->Find("Weapons")->GetComponent<kit::PlayerArsenal>();
    // If the rifle were already drawn, the changes to it would rightly show and the test would
    // prove nothing.
    ASSERT_FALSE(rifle->gameObject().ActiveSelf()) << "the rifle is put away";
    rifle->SetAmmo(42);
    rifle->SetBulletsLeft(7);
    EXPECT_EQ(ammoText->text, "5/10") << "a gun in the holster is not what the player holds";
    // The pistol is the drawn gun, so its new reserve shows at once, beside its untouched 5
    // rounds.
    pistol->SetAmmo(3);
    EXPECT_EQ(ammoText->text, "5/3");

    // Drawing the rifle shows its count at once, and from then on the pistol's changes stay hidden.
    engine::Coroutine co = hud->StartCoroutine(arsenal->SelectWeaponCo(2));
    // Selecting a weapon takes several frames; the check after this makes sure the change is over
    // before the text is read.
    world->RunSeconds(1.0);
    ASSERT_TRUE(co.IsFinished());
    EXPECT_EQ(ammoText->text, "7/42");
    // The roles are now swapped: the pistol is put away, so its change must leave the rifle's 7/42
    // in place.
    pistol->SetBulletsLeft(1);
    EXPECT_EQ(ammoText->text, "7/42");
    rifle->SetBulletsLeft(6);
    EXPECT_EQ(ammoText->text, "6/42");
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(GameUITest, HidingTheHudRemovesEverySubscriptionAndShowingItAddsThemOnce) {
    // Other listeners may be on these events too, so the test compares counts with this starting
    // point instead of with fixed numbers.
    const std::size_t health = player->HealthChanged.Count();
    const std::size_t bullets = pistol->BulletsChanged.Count(), ammo = rifle->AmmoChanged.Count();
    // Hiding must take away exactly one listener from each of the three events.
    hud->EnableUI(false);
    EXPECT_FALSE(hud->gameObject().ActiveSelf());
    EXPECT_EQ(player->HealthChanged.Count(), health - 1);
    EXPECT_EQ(pistol->BulletsChanged.Count(), bullets - 1);
    EXPECT_EQ(rifle->AmmoChanged.Count(), ammo - 1);
    // These changes happen while nothing of the HUD listens, so the old texts have to stay.
    player->SetHitPoints(10.0f);
    pistol->SetAmmo(1);
    EXPECT_EQ(hpText->text, "100");
    EXPECT_EQ(ammoText->text, "5/10");

    hud->EnableUI(true);
    // Equal to the count at the start, not one more: a listener added twice would handle each
    // change twice.
    EXPECT_EQ(player->HealthChanged.Count(), health);
    EXPECT_EQ(pistol->BulletsChanged.Count(), bullets);
    EXPECT_EQ(rifle->AmmoChanged.Count(), ammo);
    player->SetHitPoints(55.0f);
    EXPECT_EQ(hpText->text, "55");
}

TEST_F(GameUITest, TheShippedHudOffersNoLevelJump) {
    engine::GameObject* button = hud->levelsBtn.Get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name(), "MenuBtn");
    EXPECT_FALSE(button->IsActiveInHierarchy());
    EXPECT_FALSE(hud->levelsHolder->IsActiveInHierarchy());
    Tap("/GameUI/MenuBtn");  // nothing to tap: the event system says so and sends nothing
    EXPECT_FALSE(hud->levelsHolder->ActiveSelf());
    // A requested scene load would be carried out or still pending after this step; the two checks
    // after it rule out both.
    world->Step();
    EXPECT_EQ(SceneName(), "L0");
    EXPECT_FALSE(world->IsSceneLoadPending());
}

TEST_F(GameUITest, TheDebugSettingShowsTheMenuButtonWhichTogglesThePanelAndLoadsByOneBasedNumber) {
    // Loads the player and the HUD with the level jump switched on by an override, then fetches
    // hud again, as the old pointer belongs to the level that was replaced.
    auto loadDebugHud = [this] {
        json objects = PlayerObjects();
        objects.push_back({{"template", "templates/HUD"}, {"overrides", {{"GameUI.showLevelJump", true}}}});
        LoadLevel(objects);
        hud = world->Find("GameUI")->GetComponent<mission::GameUI>();
    };
    loadDebugHud();
    engine::GameObject* panel = hud->levelsHolder.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    // Three taps open, close and open the panel again, because the level buttons can be tapped
    // only while it is open.
    Tap("/GameUI/MenuBtn");
    EXPECT_TRUE(panel->ActiveSelf());
    Tap("/GameUI/MenuBtn");
    EXPECT_FALSE(panel->ActiveSelf());
    Tap("/GameUI/MenuBtn");
    Tap("/GameUI/LevelsHolder/Level1Btn");
    EXPECT_EQ(SceneName(), "L0");
    // The scene name alone would prove little, since the fixture's own HUD level is called L0 as
    // well; the root object tells them apart.
    EXPECT_EQ(RootsNamed("L0Root"), 1) << "level index 0 came from its file";

    // The jump replaced the level along with its HUD, so a second jump needs a fresh one.
    loadDebugHud();
    Tap("/GameUI/MenuBtn");
    Tap("/GameUI/LevelsHolder/Level5Btn");
    // Button 5 leads to L4, as the number on the button is one more than the level index.
    EXPECT_EQ(SceneName(), "L4");
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(GameUITest, ALevelNumberOutsideTheCatalogueLoadsNothing) {
    // 0 and 6 are the nearest numbers outside the valid 1 to 5. Each must log one error and
    // request no load.
    for (int bad : {0, 6, -1}) {
        const int errors = world->log.ErrorCount();
        hud->LevelBtn_OnClick(bad);
        EXPECT_EQ(world->log.ErrorCount() - errors, 1) << bad;
        EXPECT_FALSE(world->IsSceneLoadPending()) << bad;
    }
}

TEST_F(GameUITest, WithoutAPauseOverlayThePauseButtonLeavesTheGameRunning) {
    json objects = PlayerObjects();
    objects.push_back(
        {{"template", "templates/HUD"}, {"overrides", {{"GameUI.pauseScreenTemplate", nullptr}}}});
    LoadLevel(objects);
    ASSERT_TRUE(world->log.Contains("pauseScreenTemplate is not set", true));
    // Clears the message from loading, so that the next search can find only what the tap logged.
    world->log.ClearEntries();
    Tap("/GameUI/PauseBtn");
    // The overlay is what offers the way back, so without it the button must leave the time scale
    // at 1.
    EXPECT_EQ(world->time.TimeScale(), 1.0f) << "nothing could resume it";
    EXPECT_TRUE(world->log.Contains("the game is not paused", true));
}

TEST_F(GameUITest, AHudWithoutAPlayerSaysSoAndStaysQuiet) {
    LoadLevel(json::array({{{"template", "templates/HUD"}}}));
    EXPECT_TRUE(world->log.Contains("no object named \"FPS Player\"", true));
    auto* lone = world->Find("GameUI")->GetComponent<mission::GameUI>();
    // Hiding and showing removes and adds subscriptions; with no player and no guns to subscribe
    // to, this and the step only have to run through.
    lone->EnableUI(false);
    lone->EnableUI(true);
    world->Step();
}

// ---- the shipped templates ----

class ShippedTemplatesTest : public ScreensTest {};

TEST_F(ShippedTemplatesTest, EachTemplateBuildsWithoutComplaint) {
    LoadLevel(PlayerObjects());
    struct Case {
        const char* path;
        const char* root;
        const char* component;  // on the root, "" for none
        // Higher orders lie on top: touch controls 0, HUD 1, result screens 10, popup 20, pause
        // overlay 30, loading overlay 1000. A popup can thus cover a result screen.
        int sortingOrder;
    };
    const Case cases[] = {
        {"templates/HUD", "GameUI", "GameUI", 1},
        {"templates/TouchControls", "Controls", "Controls", 0},
        {"templates/PauseOverlay", "PauseOverlay", "PauseScreen", 30},
        {"templates/LevelClearScreen", "LevelClearScreen", "LevelClearScreen", 10},
        {"templates/LevelFailScreen", "LevelFailScreen", "LevelFailScreen", 10},
        {"templates/Popup", "Popup", "PopupHandler", 20},
        {"templates/LoadingOverlay", "LoadingOverlay", "", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Nothing is removed between the cases, so in the end all the screens are stacked in one
        // world, which the hit test after the loop relies on.
        engine::GameObject* go = Spawn(c.path);
        ASSERT_NE(go, nullptr) << world->LastLoadError();
        EXPECT_EQ(go->Name(), c.root);
        const auto* canvas = go->GetComponent<ui::Canvas>();
        ASSERT_NE(canvas, nullptr) << "each screen brings its own canvas";
        EXPECT_EQ(canvas->sortingOrder, c.sortingOrder);
        // An empty name means that the root has no component to look for, as with the loading
        // overlay.
        if (*c.component) {
            EXPECT_NE(go->GetComponentByType(c.component), nullptr);
        }
    }
    world->Step();
    EXPECT_EQ(world->log.ErrorCount(), 0);
    // The loading overlay lies above everything: the middle of the screen is its panel.
    const engine::GameObject* top = Es().HitTest({960.0f, 540.0f});
    // The point tested is the centre of a 1920 x 1080 screen, where the topmost canvas has to take
    // the hit.
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Path(), "/LoadingOverlay/Panel");
    EXPECT_EQ(TextAt("/LoadingOverlay/Panel/LoadingTxt"), "Loading...");
}

TEST_F(ShippedTemplatesTest, TheTouchButtonsAreFireReloadSwitchUseBoundToTheControls) {
    LoadLevel(json::array({{{"template", "templates/TouchControls"}}}));
    auto* controls = world->Find("Controls")->GetComponent<mission::Controls>();
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(controls->transform().ChildCount(), 4);
    const char* names[] = {"FireBtn", "ReloadBtn", "SwitchBtn", "UseBtn"};
    // The order is part of the contract, because EnableButton addresses the buttons by their
    // position among the children.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(controls->transform().GetChild(i)->gameObject().Name(), names[i]);
    EXPECT_EQ(controls->useBtn.Get(), &controls->transform().GetChild(3)->gameObject());
    EXPECT_FALSE(controls->useBtn->ActiveSelf()) << "no player here: nothing to use";
    EXPECT_TRUE(world->Find("/Controls/FireBtn")->GetComponent<ui::PointerHandler>()->dragLooks)
        << "a thumb on FIRE also aims";

    // Three pointer ids stand for three fingers down at the same time, so each button has to keep
    // its own hold.
    Es().PressPath("/Controls/FireBtn", 0);
    Es().PressPath("/Controls/ReloadBtn", 1);
    Es().PressPath("/Controls/SwitchBtn", 2);
    world->Step();
    EXPECT_TRUE(controls->FireBtnHeld());
    EXPECT_TRUE(controls->ReloadBtnHeld());
    EXPECT_TRUE(controls->SwitchBtnHeld());
    // Releasing goes by pointer id, not by path: each id lets go of the button it pressed.
    for (int id = 0; id < 3; ++id) Es().Release(id);
    world->Step();
    EXPECT_FALSE(controls->FireBtnHeld() || controls->ReloadBtnHeld() || controls->SwitchBtnHeld());
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

}  // namespace
}  // namespace screens_test
