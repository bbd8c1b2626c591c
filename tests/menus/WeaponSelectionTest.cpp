/*
 * Drives the weapon shop screen through its buttons and compares what it shows with what it
 * stores. A test first seeds the store, the ad network or the catalogue, then calls Open, which
 * loads the scene and finds the shop; seeding later would miss what the screen reads as it starts.
 * Taps go by scene path, and the results are read from texts, bar fills, button states and the
 * stored coins, ownership and equipped number. MakeWorld followed by Open plays a restart on the
 * same store. The video tests also let world time run, since the ad becomes ready and ends over
 * time.
 */
#include "MenuTestSupport.h"
#include "menus/WeaponPresenter.h"
#include "menus/WeaponSelection.h"
#include "platform/physics/Collider.h"

namespace {

using menus::WeaponSelection;

// Ends in a slash, so a widget name can follow directly. It has to be wrapped in std::string
// first, because two C strings cannot be joined with +.
constexpr const char* kInfo = "/Canvas/InfoPanel/";

class WeaponSelectionTest : public menus_test::MenuTest {
protected:
    // Time is stopped before the load, as a paused mission would leave it, so a time scale of 1
    // afterwards can only come from the menu. The size check protects the indexing by 0 to 4 in
    // the helpers.
    void Open() {
        world->time.SetTimeScale(0.0f);
        Load("WeaponSelection");
        shop = world->FindObjectOfType<WeaponSelection>();
        ASSERT_TRUE(shop);
        ASSERT_EQ(shop->weaponBtnWindows.size(), 5u);
    }
    // Counts from 0 and matches the catalogue numbers: button 0 is the pistol, button 4 the sniper
    // rifle.
    static std::string Btn(int n) { return "/Canvas/WeaponList/WeaponBtn" + std::to_string(n); }
    ui::Button& Buy() { return *shop->buyWeaponBtn; }
    engine::Transform& Presenter() { return shop->weaponsPresenter->transform(); }
    /// The model on the turntable that is not on its way out.
    engine::GameObject* Model() {
        // Null if the turntable is empty. A second live model is reported as a failure but does
        // not stop the search, and the last one found is returned.
        engine::GameObject* found = nullptr;
        for (int i = 0; i < Presenter().ChildCount(); ++i) {
            engine::GameObject& go = Presenter().GetChild(i)->gameObject();
            // A replaced model can still be a child while it waits for its destruction, so it must
            // not count as the one on show.
            if (!go.IsPendingDestroy()) {
                EXPECT_FALSE(found) << "more than one model on the turntable";
                found = &go;
            }
        }
        return found;
    }
    // Goes through all five frames, not just the selected one, so a frame that keeps its highlight
    // after another weapon is chosen is caught too.
    void ExpectSelectedFrame(int selected) {
        for (int n = 0; n < 5; ++n) {
            const ui::Image& frame = *shop->weaponBtnWindows[std::size_t(n)];
            const bool sel = n == selected;
            EXPECT_EQ(frame.sprite, sel ? shop->weaponBtnSelectedSprite : shop->weaponBtnNrmlSprite) << n;
            EXPECT_EQ(frame.color, sel ? shop->weaponBtnSelectedClr : shop->weaponBtnNrmlClr) << n;
            // The selected frame grows more in height (1.4) than in width (1.1); the others must
            // be back at exactly 1.
            EXPECT_EQ(frame.transform().LocalScale(),
                      sel ? math::Vector3(1.1f, 1.4f, 1.0f) : math::Vector3(1.0f))
                << n;
        }
    }
    float Fill(const char* bar) { return Get<ui::Image>(std::string(kInfo) + bar)->FillAmount(); }
    // A missing key reads as 0, the same as no coins.
    int Cash() { return Store().GetInt("Cash", 0); }

    // Set by Open and valid while the shop scene is loaded. After a change of scene or a new world
    // it must not be used.
    WeaponSelection* shop = nullptr;
};

TEST_F(WeaponSelectionTest, FreshInstallationShowsThePistolOwnedAndEquipped) {
    Open();
    // Open set the scale to 0, so this shows that the screen sets time running again.
    EXPECT_EQ(world->time.TimeScale(), 1.0f);
    EXPECT_EQ(menus::AudioManager::Instance()->musicSource->volume, 1.0f);
    EXPECT_EQ(shop->selectedWeapon, WeaponRecord(0));
    ExpectSelectedFrame(0);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(shop->weaponBtnImgs[std::size_t(n)]->sprite, WeaponRecord(n)->weaponImage) << n;
        // Without this check two missing pictures would compare equal above and pass.
        EXPECT_TRUE(WeaponRecord(n)->weaponImage) << n;
    }
    ASSERT_TRUE(Model());
    EXPECT_EQ(Model()->Name(), "PistolModel");
    EXPECT_EQ(TextOf(std::string(kInfo) + "WeaponName"), "Pistol");
    EXPECT_TRUE(Shown(std::string(kInfo) + "EquippedImg"));
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquipBtn"));
    EXPECT_TRUE(Shown(std::string(kInfo) + "BuyBtn"));
    // The buy button stays on screen for an owned weapon and merely stops taking taps, so
    // visibility and interactable are checked apart.
    EXPECT_FALSE(Buy().interactable);
    EXPECT_FALSE(Shown(std::string(kInfo) + "PricePanel")) << "the pistol is free";
    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "0");
    EXPECT_EQ(TextOf("/Canvas/Header/GetCoinsBtn/CoinsBtnTxt"), "+100 COINS");
    EXPECT_EQ(world->log.ErrorCount(), 0)
        << (world->log.Entries().empty() ? "" : world->log.Entries().back().text);
}

// Shipped catalogue: damage best 160, reserve best 210 (margin 10), magazine best 35, inaccuracy best
// 0.1 (accuracy 10 with a 5% margin).
TEST_F(WeaponSelectionTest, StatBarsAreScaledAgainstTheBestOfTheCatalogue) {
    Open();
    // The pistol's 24 damage against 160 with a tenth added: 24 / 176, about 0.136.
    EXPECT_NEAR(Fill("DmgBarBg/DmgBar"), 24.0f / (160.0f * 1.1f), 1e-5f);
    // The margin is 210 / 20 = 10 in whole numbers, so 84 rounds are measured against 220, about
    // 0.38.
    EXPECT_NEAR(Fill("AmmoBarBg/AmmoBar"), 84.0f / 220.0f, 1e-5f);
    // The magazine has no margin: its best value of 35 fills the bar completely, as the fourth
    // button shows below.
    EXPECT_NEAR(Fill("MagazineBarBg/MagazineBar"), 12.0f / 35.0f, 1e-5f);
    // Accuracy is the inverse of inaccuracy. The pistol's 0.9 gives about 1.11 and the best, 0.1,
    // gives 10, which the margin raises to 10.5; the bar stands at about 0.106.
    EXPECT_NEAR(Fill("AccuracyBarBg/AccuracyBar"), (1.0f / 0.9f) / (10.0f * 1.05f), 1e-5f);

    Click(Btn(4));  // the best damage and accuracy
    // Even the best damage leaves a gap because of the margin: 160 / 176, about 0.91.
    EXPECT_NEAR(Fill("DmgBarBg/DmgBar"), 1.0f / 1.1f, 1e-5f);
    EXPECT_NEAR(Fill("AccuracyBarBg/AccuracyBar"), 1.0f / 1.05f, 1e-5f);
    Click(Btn(3));  // the largest reserve and magazine
    EXPECT_NEAR(Fill("AmmoBarBg/AmmoBar"), 210.0f / 220.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Fill("MagazineBarBg/MagazineBar"), 1.0f);
}

// The reserve margin is a whole-number twentieth of the best reserve: 19 gives none, 20 gives one.
struct AmmoCase {
    // The divisor is best + best / 20 in whole numbers: 19 + 0, 20 + 1, 39 + 1 and 40 + 2.
    int best;
    float divisor;
};

class AmmoMarginTest : public WeaponSelectionTest, public ::testing::WithParamInterface<AmmoCase> {};

TEST_P(AmmoMarginTest, TheBestReserveFillsItsBarUpToTheWholeNumberMargin) {
    WireWeaponArt();
    // The records are handed out as const, so the cast is needed to change them. All get 10 first,
    // which leaves weapon 2 as the sole best, and this happens before Open because the shop must
    // see the changed numbers when it works out its scale.
    for (int n = 0; n < 5; ++n) const_cast<state::Weapon*>(WeaponRecord(n))->ammo = 10;
    const_cast<state::Weapon*>(WeaponRecord(2))->ammo = GetParam().best;
    Open();
    // A fresh store opens on the pistol, which holds 10 here: with a best of 20 its bar shows 10 /
    // 21.
    EXPECT_FLOAT_EQ(Fill("AmmoBarBg/AmmoBar"), 10.0f / GetParam().divisor);
    Click(Btn(2));
    // The best itself gives 19 / 19, a full bar, but 20 / 21 as soon as the margin reaches one
    // round.
    EXPECT_FLOAT_EQ(Fill("AmmoBarBg/AmmoBar"), float(GetParam().best) / GetParam().divisor);
}

// Two pairs, each just below and exactly on a multiple of 20, where the whole-number division
// steps up.
INSTANTIATE_TEST_SUITE_P(Margins, AmmoMarginTest,
                         ::testing::Values(AmmoCase{19, 19.0f}, AmmoCase{20, 21.0f}, AmmoCase{39, 40.0f},
                                           AmmoCase{40, 42.0f}));

// The edge of affordability: a price equal to the coins owned counts as enough and leaves exactly
// 0. Buying and equipping are two separate taps, each with its own stored key.
TEST_F(WeaponSelectionTest, AWeaponCostingExactlyTheCoinsOwnedIsBoughtAndThenEquipped) {
    Store().SetInt("Cash", 450);  // the SMG's price
    Open();
    Click(Btn(1));
    ExpectSelectedFrame(1);
    EXPECT_EQ(TextOf(std::string(kInfo) + "PricePanel/WeaponPriceTxt"), "450");
    EXPECT_TRUE(Shown(std::string(kInfo) + "PricePanel"));
    EXPECT_TRUE(Buy().interactable);
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquipBtn"));
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquippedImg"));

    // Taken anew before each tap, so the difference of one belongs to that tap alone and not to
    // the ones before it.
    int clicks = Clicks();
    Click(std::string(kInfo) + "BuyBtn");
    EXPECT_EQ(Store().GetInt("HasWeaponNumber1", 0), 1);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "0");
    EXPECT_TRUE(Shown(std::string(kInfo) + "BuyBtn")) << "it stays on screen";
    EXPECT_FALSE(Buy().interactable);
    EXPECT_TRUE(Shown(std::string(kInfo) + "EquipBtn"));
    // Read with a default of 0, so it holds whether the key is absent or still names the pistol.
    EXPECT_EQ(Store().GetInt("SelectedWeapon", 0), 0) << "buying does not equip";
    EXPECT_EQ(Clicks(), clicks + 1);

    clicks = Clicks();
    Click(std::string(kInfo) + "EquipBtn");
    // Here the default is -1, so the number must really have been stored.
    EXPECT_EQ(Store().GetInt("SelectedWeapon", -1), 1);
    EXPECT_TRUE(Shown(std::string(kInfo) + "EquippedImg"));
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquipBtn"));
    EXPECT_EQ(Clicks(), clicks + 1);

    // The shop opened again shows the equipped SMG.
    MakeWorld();
    Open();
    EXPECT_EQ(shop->selectedWeapon, WeaponRecord(1));
    EXPECT_EQ(Model()->Name(), "SMGModel");
    EXPECT_TRUE(Shown(std::string(kInfo) + "EquippedImg"));
}

TEST_F(WeaponSelectionTest, WithoutEnoughCoinsTheBuyButtonTakesNoTapAndNothingIsStored) {
    // One coin short of the price of 450, the other side of the edge tested above.
    Store().SetInt("Cash", 449);
    Open();
    Click(Btn(1));
    EXPECT_FALSE(Buy().interactable);
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquipBtn"));
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquippedImg"));
    const int clicks = Clicks();
    Click(std::string(kInfo) + "BuyBtn");
    EXPECT_EQ(Clicks(), clicks) << "a button that is not interactable takes no tap";
    EXPECT_EQ(Cash(), 449);
    // The default of -1 tells a key that was never written from one stored as 0.
    EXPECT_EQ(Store().GetInt("HasWeaponNumber1", -1), -1);

    // Reached anyway (the handler run by other means), the purchase stores nothing and offers no
    // equip button for a weapon the player does not own.
    shop->BuyWeaponBtn_OnClick();
    // The handler was called directly, past the check for an interactable button, so it has to
    // compare price and coins itself.
    EXPECT_EQ(Cash(), 449);
    EXPECT_EQ(Store().GetInt("HasWeaponNumber1", -1), -1);
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquipBtn"));
    EXPECT_FALSE(Buy().interactable);
}

TEST_F(WeaponSelectionTest, AfterAPurchaseAnotherAffordableWeaponCanBeBoughtAgain) {
    // Enough for each weapon tapped here, but not for the SMG and the last one together: after 450
    // is spent, 950 remain.
    Store().SetInt("Cash", 1400);
    Open();
    Click(Btn(1));
    Click(std::string(kInfo) + "BuyBtn");
    EXPECT_EQ(Cash(), 950);
    Click(Btn(2));  // 650
    // 650 is within the 950 left. The button went dead after the purchase, so it must be judged
    // anew at each selection.
    EXPECT_TRUE(Buy().interactable);
    Click(Btn(4));  // 1400
    // 1400 could have been paid before the purchase but is more than the 950 left, which shows
    // that the current total is used.
    EXPECT_FALSE(Buy().interactable);
    Click(Btn(1));  // owned now
    EXPECT_FALSE(Buy().interactable);
    EXPECT_TRUE(Shown(std::string(kInfo) + "EquipBtn"));
}

TEST_F(WeaponSelectionTest, AnOwnedWeaponThatIsNotEquippedOffersTheEquipButton) {
    // Ownership is seeded straight into the store, without a purchase and with no coins.
    Store().SetInt("HasWeaponNumber2", 1);
    Open();
    Click(Btn(2));
    EXPECT_TRUE(Shown(std::string(kInfo) + "EquipBtn"));
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquippedImg"));
    EXPECT_FALSE(Buy().interactable);
    // An owned weapon with a price still shows it; the panel is hidden for the free pistol, not
    // for ownership.
    EXPECT_TRUE(Shown(std::string(kInfo) + "PricePanel"));
    EXPECT_EQ(TextOf(std::string(kInfo) + "PricePanel/WeaponPriceTxt"),
              std::to_string(WeaponRecord(2)->price));
    EXPECT_EQ(TextOf(std::string(kInfo) + "WeaponName"), WeaponRecord(2)->weaponName);
}

TEST_F(WeaponSelectionTest, EquipDoesNothingForAWeaponNotOwned) {
    Open();
    Click(Btn(3));
    // Called directly because the equip button is hidden for this weapon. The handler must check
    // ownership itself, and -1 below shows that nothing was written.
    shop->EquipBtn_OnClick();
    EXPECT_EQ(Store().GetInt("SelectedWeapon", -1), -1);
    EXPECT_FALSE(Shown(std::string(kInfo) + "EquippedImg"));
}

TEST_F(WeaponSelectionTest, TheModelIsReplacedOnANewSelectionAndKeptOnTheSameOne) {
    Open();
    // Kept to compare identity: a model made anew would have the same name but another address.
    engine::GameObject* pistol = Model();
    ASSERT_TRUE(pistol);
    const int clicks = Clicks();
    Click(Btn(0));
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Model(), pistol) << "the same weapon is not made again";

    Click(Btn(4));
    ASSERT_TRUE(Model());
    EXPECT_EQ(Model()->Name(), "SniperRifleModel");
    // ChildCount includes objects waiting for destruction, unlike Model(), so a count of 1 proves
    // that the pistol is really gone.
    EXPECT_EQ(Presenter().ChildCount(), 1) << "the old model went at the end of the frame";
    EXPECT_EQ(Model()->transform().Parent(), &Presenter());
    EXPECT_TRUE(Model()->GetComponentInChildren<physics::Collider>()) << "the model is made of shapes";
}

TEST_F(WeaponSelectionTest, AStoredWeaponNumberOutsideTheCatalogueShowsTheFirstWeapon) {
    // The catalogue is numbered 0 to 4. A number outside it falls back to weapon 0 and is written
    // to the log.
    Store().SetInt("SelectedWeapon", 9);
    Open();
    EXPECT_EQ(shop->selectedWeapon, WeaponRecord(0));
    EXPECT_TRUE(world->log.Contains("stored weapon number 9", true));
}

TEST_F(WeaponSelectionTest, TheTurntableTurnsAgainstTheClockByItsSpeedInGameTime) {
    Open();
    auto* presenter = shop->weaponsPresenter->GetComponent<menus::WeaponPresenter>();
    ASSERT_TRUE(presenter);
    const float before = Presenter().LocalEulerAngles().y;
    world->RunFrames(30);  // half a second
    // DeltaAngle gives the signed shortest way between two angles, so a turn across 0/360 degrees
    // does not spoil the difference. The expected value is negative because the table turns
    // towards smaller angles.
    const float turned = math::DeltaAngle(before, Presenter().LocalEulerAngles().y);
    EXPECT_NEAR(turned, -presenter->rotationSpeed * 0.5f, 1e-2f);

    // The same 30 frames with time stopped must not move the table, so the turn follows scaled
    // time and not the number of frames.
    world->time.SetTimeScale(0.0f);
    const float frozen = Presenter().LocalEulerAngles().y;
    world->RunFrames(30);
    EXPECT_NEAR(math::DeltaAngle(frozen, Presenter().LocalEulerAngles().y), 0.0f, 1e-4f);
}

TEST_F(WeaponSelectionTest, TheTurntableDefaultsToOneDegreePerSecond) {
    // Looks at a component made on its own, so this is the default of the class and not a value
    // set by the scene.
    EXPECT_EQ(menus::WeaponPresenter().rotationSpeed, 1.0f);
}

TEST_F(WeaponSelectionTest, WithNoVideoReadyTheCoinsButtonShowsTheOkPopupAndPaysNothing) {
    // A fill rate of 0 means that no request for a video is answered. It is set before Open, so no
    // video can have been loaded earlier.
    sdk->Network().rewardedFillRate = 0.0f;
    Open();
    world->RunSeconds(0.5);
    // Confirms the starting condition; with a video ready, the tap below would test another path.
    ASSERT_FALSE(services::AdsManager::Instance()->IsRewardedAdAvailable());
    Click("/Canvas/Header/GetCoinsBtn");
    ASSERT_EQ(CountLive("Popup"), 1);
    EXPECT_EQ(TextOf("/Popup/Panel/HeadingTxt"), shop->videoNotRdyHeading);
    EXPECT_EQ(TextOf("/Popup/Panel/MsgTxt"), shop->videoNotRdyMsg);
    EXPECT_EQ(TextOf("/Popup/Panel/PositiveBtn/Label"), "OK");
    EXPECT_FALSE(Shown("/Popup/Panel/NegativeBtn"));
    // The shop has to ask for availability first: the SDK must not be told to show a video that is
    // not there.
    EXPECT_EQ(sdk->CallCount("ShowRewardedVideo"), 0);
    Click("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(CountLive("Popup"), 0);
    EXPECT_EQ(Cash(), 0);
}

TEST_F(WeaponSelectionTest, AWatchedVideoPaysTheCoinsAtOnceAndItsOkGoesToLevelSelection) {
    // Starting above 0 shows that the reward is added to the total: 25 + 100 = 125.
    Store().SetInt("Cash", 25);
    Open();
    // Gives the ad service time to have a video ready before the button is tapped.
    world->RunSeconds(0.5);
    ASSERT_TRUE(services::AdsManager::Instance()->IsRewardedAdAvailable());
    Click("/Canvas/Header/GetCoinsBtn");
    EXPECT_EQ(sdk->RewardedShowCount(), 1);
    EXPECT_EQ(Cash(), 25) << "nothing before the reward";
    world->RunSeconds(1.0);  // the video plays to its end
    // The coins are in the store before the popup is answered; its OK just leads on to the next
    // screen.
    EXPECT_EQ(Cash(), 125);
    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "125");
    ASSERT_EQ(CountLive("Popup"), 1);
    EXPECT_EQ(TextOf("/Popup/Panel/HeadingTxt"), "+100 COINS");
    EXPECT_EQ(TextOf("/Popup/Panel/MsgTxt"), "You have received 100 COINS");
    EXPECT_EQ(TextOf("/Popup/Panel/PositiveBtn/Label"), "OK");
    EXPECT_FALSE(Shown("/Popup/Panel/NegativeBtn"));
    EXPECT_TRUE(Shown("/Popup/Panel/CloseBtn")) << "left as the template has it";
    const int clicks = Clicks();
    Click("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(SceneName(), "LevelSelection");
    EXPECT_EQ(Clicks(), clicks + 1);
    world->Step();  // the screen starts
    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "125") << "level selection shows the new total";
}

TEST_F(WeaponSelectionTest, AVideoClosedEarlyPaysNothing) {
    // The video is shown as usual, but the player leaves before its end. Without the reward there
    // are neither coins nor a popup.
    sdk->Network().rewardedOutcome = ads::RewardedOutcome::ClosedEarly;
    Open();
    world->RunSeconds(0.5);
    Click("/Canvas/Header/GetCoinsBtn");
    world->RunSeconds(1.0);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(CountLive("Popup"), 0);
}

// The payment must not depend on the shop object, which is gone when the video ends. From the tap
// on the back button on, the shop pointer must not be used here.
TEST_F(WeaponSelectionTest, CoinsEarnedAfterTheShopIsGoneAreStillPaid) {
    Open();
    world->RunSeconds(0.5);
    Click("/Canvas/Header/GetCoinsBtn");
    Click("/Canvas/Header/BackBtn");  // the video is still playing
    ASSERT_EQ(SceneName(), "LevelSelection");
    world->RunSeconds(1.0);
    EXPECT_EQ(Cash(), 100);
    EXPECT_EQ(CountLive("Popup"), 0) << "no popup on a screen that did not ask for it";
    EXPECT_EQ(TextOf("/Canvas/Header/CashPanel/CashTxt"), "100") << "the screen now shown follows the total";
}

TEST_F(WeaponSelectionTest, BackGoesToLevelSelection) {
    Open();
    const int clicks = Clicks();
    Click("/Canvas/Header/BackBtn");
    EXPECT_EQ(SceneName(), "LevelSelection");
    EXPECT_EQ(Clicks(), clicks + 1);
}

}  // namespace
