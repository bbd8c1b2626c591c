/*
 * Runs the weapon shop on top of the catalogue in `weaponsInfo` and the player's record in Prefs.
 * Start loads the catalogue and selects the equipped weapon; later selections come from the weapon
 * buttons, and both go through SelectWeapon, which updates the frames, the model, the stat bars
 * and the buttons. `selectedWeapon` is what buying and equipping act on, and its position in the
 * catalogue is the number Prefs knows it by. A rewarded video pays coins through a callback that
 * may run after the shop is gone.
 */
#include "menus/WeaponSelection.h"

#include <cmath>

#include "menus/MenuSupport.h"
#include "menus/common/AudioManager.h"
#include "menus/common/BackKey.h"
#include "menus/common/PopupHandler.h"
#include "platform/engine/Reflect.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace menus {

namespace {
constexpr const char* kType = "WeaponSelection";
// The selected button's frame grows wider and, more, taller.
const math::Vector3 kSelectedFrameScale{1.1f, 1.4f, 1.0f};
const math::Vector3 kNormalFrameScale{1.0f, 1.0f, 1.0f};

// For example, 50 gives "+50 COINS"; used both on the coins button and as the heading of the
// reward popup.
std::string CoinsText(int coins) {
    return "+" + std::to_string(coins) + " COINS";
}
}  // namespace

void WeaponSelection::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<WeaponSelection>(types, kType)
        .Field("cashTxt", &WeaponSelection::cashTxt)
        .Field("weaponBtnWindows", &WeaponSelection::weaponBtnWindows)
        .Field("weaponBtnImgs", &WeaponSelection::weaponBtnImgs)
        .Field("weaponBtnNrmlSprite", &WeaponSelection::weaponBtnNrmlSprite)
        .Field("weaponBtnSelectedSprite", &WeaponSelection::weaponBtnSelectedSprite)
        .Field("weaponBtnNrmlClr", &WeaponSelection::weaponBtnNrmlClr)
        .Field("weaponBtnSelectedClr", &WeaponSelection::weaponBtnSelectedClr)
        .Field("weaponsPresenter", &WeaponSelection::weaponsPresenter)
        .Field("weaponName", &WeaponSelection::weaponName)
        .Field("dmgBar", &WeaponSelection::dmgBar)
        .Field("ammoBar", &WeaponSelection::ammoBar)
        .Field("magazineSizeBar", &WeaponSelection::magazineSizeBar)
        .Field("accuracyBar", &WeaponSelection::accuracyBar)
        .Field("weaponPriceTxt", &WeaponSelection::weaponPriceTxt)
        .Field("buyWeaponBtn", &WeaponSelection::buyWeaponBtn)
        .Field("equipBtn", &WeaponSelection::equipBtn)
        .Field("equippedImg", &WeaponSelection::equippedImg)
        .Field("coinsBtnTxt", &WeaponSelection::coinsBtnTxt)
        .Field("popupTemplate", &WeaponSelection::popupTemplate)
        .Field("videoNotRdyHeading", &WeaponSelection::videoNotRdyHeading)
        .Field("videoNotRdyMsg", &WeaponSelection::videoNotRdyMsg)
        .Field("coinsPerVideo", &WeaponSelection::coinsPerVideo)
        .Method("WeaponBtn_OnClick", &WeaponSelection::WeaponBtn_OnClick)
        .Method("BuyWeaponBtn_OnClick", &WeaponSelection::BuyWeaponBtn_OnClick)
        .Method("EquipBtn_OnClick", &WeaponSelection::EquipBtn_OnClick)
        .Method("GetCoinsBtn_OnClick", &WeaponSelection::GetCoinsBtn_OnClick)
        .Method("BackBtn_OnClick", &WeaponSelection::BackBtn_OnClick)
        .Method("SetCashTxt", &WeaponSelection::SetCashTxt);
}

// The number is the key for ownership and for the equipped weapon in Prefs, so reordering the
// catalogue would change what stored numbers mean. Without a catalogue the answer is -1, which
// WeaponBtn_OnClick treats as unknown.
int WeaponSelection::WeaponNumber(const state::Weapon* weapon) const {
    return weaponsInfo ? weaponsInfo->IndexOf(weapon) : -1;
}

void WeaponSelection::Update() {
    BackKey::OfferFrom(*this, [this] { BackBtn_OnClick(); });
}

// The catalogue must be loaded before the button images and the first selection, since both read
// it without checking. When it cannot be loaded, the shop still shows the coins and the back
// button still works.
void WeaponSelection::Start() {
    // The turntable turns by game time, so a time scale of 0 carried over from elsewhere would
    // leave the model standing still.
    world().time.SetTimeScale(1.0f);

    weaponsInfo = world().resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    if (!weaponsInfo)
        world().log.Error(detail::Where(*this, kType) + "the weapon catalogue cannot be loaded");

    // Full level as far as the shop is concerned; AudioManager still multiplies it by the player's
    // stored music volume.
    if (AudioManager* audio = AudioManager::Instance()) audio->SetBGMusicVolume(1.0f);
    ShowCashTxt();

    if (weaponsInfo) {
        UpdateWeaponBtnImgs();
        const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the equipped weapon");
        // Without Prefs the shop opens on weapon 0.
        int equipped = prefs ? prefs->SelectedWeapon() : 0;
        const int count = int(weaponsInfo->weapons.size());
        // With 5 weapons the valid numbers are 0 to 4, so a stored 5 falls back to 0. In an empty
        // catalogue even 0 is out of range, which is why the count is tested again before
        // indexing.
        if (equipped < 0 || equipped >= count) {
            world().log.Error(detail::Where(*this, kType) + "the stored weapon number " +
                              std::to_string(equipped) + " is not in the catalogue of " +
                              std::to_string(count) + "; showing weapon 0");
            equipped = 0;
        }
        if (count > 0) SelectWeapon(weaponsInfo->weapons[std::size_t(equipped)]);
    }

    if (ui::Text* t = coinsBtnTxt.Get()) t->text = CoinsText(coinsPerVideo);
}

void WeaponSelection::SetCashTxt(const std::string& txt) {
    if (ui::Text* t = cashTxt.Get()) t->text = txt;
}

// Reads the balance from Prefs each time, so it has to be called after a change to the coins, not
// before. Without Prefs the text keeps what it had.
void WeaponSelection::ShowCashTxt() {
    if (const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the coins"))
        SetCashTxt(std::to_string(prefs->CurrentCash()));
}

void WeaponSelection::UpdateWeaponBtnImgs() {
    for (std::size_t n = 0; n < weaponBtnImgs.size(); ++n) {
        ui::Image* img = weaponBtnImgs[n].Get();
        if (!img) continue;
        // Covers both a list longer than the catalogue and an empty catalogue entry; the button
        // keeps its own sprite and the later ones are still filled in.
        if (n >= weaponsInfo->weapons.size() || !weaponsInfo->weapons[n]) {
            world().log.Error(detail::Where(*this, kType) + "weaponBtnImgs[" + std::to_string(n) +
                              "] has no weapon in the catalogue");
            continue;
        }
        img->sprite = weaponsInfo->weapons[n]->weaponImage;
    }
}

void WeaponSelection::WeaponBtn_OnClick(const state::Weapon* weapon) {
    detail::PlayBtnSound();
    // This check also guards SelectWeapon, which uses `weaponsInfo` and the weapon without testing
    // them: with no catalogue the number is -1 and the tap ends here.
    if (WeaponNumber(weapon) < 0) {
        world().log.Error(detail::Where(*this, kType) + "the tapped button's weapon " +
                          (weapon ? weapon->Name() : std::string("(none)")) +
                          " is not in the weapon catalogue");
        return;
    }
    SelectWeapon(weapon);
}

// The caller must have made sure that the catalogue is loaded.
void WeaponSelection::SelectWeapon(const state::Weapon* weapon) {
    // A second tap on the shown weapon does not rebuild its model. At start `selectedWeapon` is
    // null, so an empty catalogue entry also ends here, before anything reads it.
    if (weapon == selectedWeapon) return;
    // Set before the loop, which finds the frame to highlight by comparing with it.
    selectedWeapon = weapon;

    for (std::size_t n = 0; n < weaponBtnWindows.size(); ++n) {
        ui::Image* frame = weaponBtnWindows[n].Get();
        if (!frame) continue;
        // Frames are matched by position in the catalogue. One beyond its end counts as not
        // selected and gets the normal look.
        const bool selected = n < weaponsInfo->weapons.size() && weaponsInfo->weapons[n] == selectedWeapon;
        frame->sprite = selected ? weaponBtnSelectedSprite : weaponBtnNrmlSprite;
        frame->color = selected ? weaponBtnSelectedClr : weaponBtnNrmlClr;
        frame->transform().SetLocalScale(selected ? kSelectedFrameScale : kNormalFrameScale);
    }

    if (engine::GameObject* presenter = weaponsPresenter.Get()) {
        // The children are gathered first and destroyed afterwards, so the index loop does not
        // depend on whether destroying one changes the child list at once.
        std::vector<engine::GameObject*> old;
        for (int i = 0; i < presenter->transform().ChildCount(); ++i)
            old.push_back(&presenter->transform().GetChild(i)->gameObject());
        for (engine::GameObject* go : old) world().Destroy(go);
        if (weapon->weaponModel)
            world().Instantiate(weapon->weaponModel, presenter);
        else
            world().log.Error(detail::Where(*this, kType) + "weapon record " + weapon->Name() +
                              " names no weaponModel");
    } else {
        world().log.Error(detail::Where(*this, kType) + "weaponsPresenter is not set; no model is shown");
    }

    SetWeaponInfo(weapon);
}

// `fill` is the share of the bar to show, with 1 for a full one. `stat` is used only in the error
// text.
void WeaponSelection::SetStatBar(ui::Image* bar, float fill, const state::Weapon& weapon, const char* stat) {
    if (!bar) return;
    // A floating-point 0 divided by 0 gives NaN rather than stopping the program, so it has to be
    // caught before it reaches the image.
    if (std::isnan(fill)) {
        // Only with a catalogue whose best value is 0 (or an inaccuracy of 0 on both sides).
        world().log.Error(detail::Where(*this, kType) + "the " + stat + " bar of " + weapon.Name() +
                          " cannot be worked out from the catalogue; it shows empty");
        fill = 0.0f;
    }
    bar->SetFillAmount(fill);
}

void WeaponSelection::SetWeaponInfo(const state::Weapon* weapon) {
    if (ui::Text* t = weaponName.Get()) t->text = weapon->weaponName;

    // Stat bars against the best of the catalogue; damage and accuracy keep a margin so that even
    // the best weapon leaves a sliver of its bar, reserve ammunition a whole-number one.
    if (const state::Weapon* best = weaponsInfo->BestDamageWeapon()) {
        // The full bar stands for 110% of the best damage. With a best of 100, a weapon of 80
        // fills 80 / 110, about 0.73, and the best itself about 0.91.
        const float d = best->damage;
        SetStatBar(dmgBar.Get(), weapon->damage / (d + d * 10.0f / 100.0f), *weapon, "damage");
    }
    if (const state::Weapon* best = weaponsInfo->BestAmmoWeapon()) {
        // The margin is worked out in whole numbers: a best of 120 gives 120 + 6 = 126, while one
        // below 20 gives no margin, as 19 * 5 / 100 is 0, and then the best weapon fills the bar.
        const int a = best->ammo;
        SetStatBar(ammoBar.Get(), float(weapon->ammo) / float(a + a * 5 / 100), *weapon, "ammunition");
    }
    // No margin here, so the largest magazine fills its bar. Both sizes are made float first;
    // whole-number division would give 0 for every smaller one.
    if (const state::Weapon* best = weaponsInfo->BestMagazineWeapon())
        SetStatBar(magazineSizeBar.Get(), float(weapon->magazineSize) / float(best->magazineSize), *weapon,
                   "magazine");
    if (const state::Weapon* best = weaponsInfo->BestAccuracyWeapon()) {
        // Less inaccuracy is better, so the reciprocals are compared. With a best of 0.5 the full
        // bar is 2 * 1.05 = 2.1; a weapon of 1.0 fills 1 / 2.1, about 0.48, and the best about
        // 0.95.
        const float inv = 1.0f / best->inaccuracy;
        SetStatBar(accuracyBar.Get(), (1.0f / weapon->inaccuracy) / (inv + inv * 5.0f / 100.0f), *weapon,
                   "accuracy");
    }

    if (ui::Text* t = weaponPriceTxt.Get()) {
        engine::Transform* panel = t->transform().Parent();
        if (weapon->price != 0) {
            // An earlier free weapon may have hidden the panel, so it is shown again for each
            // priced one.
            if (panel) panel->gameObject().SetActive(true);
            t->text = std::to_string(weapon->price);
        } else if (panel) {
            panel->gameObject().SetActive(false);
        }
    }

    const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the weapon's ownership");
    if (!prefs) return;
    const int n = WeaponNumber(weapon);
    // The buttons have three states: owned and equipped shows the mark, owned but not equipped
    // shows the equip button, and not owned hides both. Buying is possible only in the last, when
    // the coins suffice; a balance equal to the price is enough.
    if (prefs->HasWeapon(n)) {
        if (ui::Button* b = buyWeaponBtn.Get()) b->interactable = false;
        const bool equipped = prefs->SelectedWeapon() == n;
        detail::SetShown(equippedImg.Get(), equipped);
        detail::SetShown(equipBtn.Get(), !equipped);
    } else {
        detail::SetShown(equipBtn.Get(), false);
        detail::SetShown(equippedImg.Get(), false);
        if (ui::Button* b = buyWeaponBtn.Get()) b->interactable = prefs->CurrentCash() >= weapon->price;
    }
}

void WeaponSelection::BuyWeaponBtn_OnClick() {
    detail::PlayBtnSound();
    const state::Prefs* prefs = detail::PrefsFor(*this, kType, "buying");
    if (!prefs || !selectedWeapon) return;
    // An owned weapon is not paid for twice, even if the click arrives while the button should be
    // inactive.
    if (prefs->HasWeapon(WeaponNumber(selectedWeapon))) return;
    const bool bought = BuyWeapon(selectedWeapon);
    ShowCashTxt();
    // Disabled whether or not the purchase went through: the weapon is either owned now or was too
    // dear.
    if (ui::Button* b = buyWeaponBtn.Get()) b->interactable = false;
    // Equipping is offered only for a weapon that is now owned.
    if (bought) detail::SetShown(equipBtn.Get(), true);
}

// The balance is checked here again instead of relying on the button's state, and nothing is
// written when it falls short. With 500 coins and a price of 300, the weapon is marked as owned
// and 200 coins stay.
bool WeaponSelection::BuyWeapon(const state::Weapon* weapon) {
    state::Prefs* prefs = state::Prefs::Instance();
    if (!prefs) return false;
    const int cash = prefs->CurrentCash();
    if (cash < weapon->price) return false;
    // Ownership first: a purchase cut short between the two writes leaves the player the weapon
    // rather than the coins spent on nothing.
    prefs->SetHasWeaponStatus(WeaponNumber(weapon), true);
    prefs->SetCurrentCash(detail::AddCoins(cash, -weapon->price));
    return true;
}

void WeaponSelection::EquipBtn_OnClick() {
    detail::PlayBtnSound();
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "equipping");
    if (!prefs || !selectedWeapon) return;
    const int n = WeaponNumber(selectedWeapon);
    // Ownership is checked against Prefs at the moment of the tap, so a weapon that is not owned
    // cannot become the equipped one.
    if (!prefs->HasWeapon(n)) return;
    prefs->SetSelectedWeapon(n);
    detail::SetShown(equippedImg.Get(), true);
    detail::SetShown(equipBtn.Get(), false);
}

void WeaponSelection::GetCoinsBtn_OnClick() {
    detail::PlayBtnSound();
    ShowRewardedAd();
}

void WeaponSelection::ShowRewardedAd() {
    const services::AdsManager* ads = services::AdsManager::Instance();
    // A missing ads manager is handled like a video that is not ready: the player gets the message
    // instead.
    if (ads && ads->IsRewardedAdAvailable()) {
        showAdd();
        return;
    }
    PopupHandler* popup = detail::NewPopup(*this, kType, popupTemplate, "the video-not-ready message");
    if (!popup) return;
    // The button's action looks the popup up again when tapped, instead of keeping the bare
    // pointer.
    const engine::Ref<PopupHandler> self(popup);
    popup->SetupPopup(
        videoNotRdyHeading, videoNotRdyMsg,
        [self] {
            detail::PlayBtnSound();
            if (PopupHandler* p = self.Get()) p->DestroyPopup();
        },
        nullptr);
    popup->SetPositiveBtnTxt("OK");
}

void WeaponSelection::showAdd() {
    services::AdsManager* ads = services::AdsManager::Instance();
    if (!ads) return;
    // The reward comes frames later. Should the shop be gone by then (its scene changed while the
    // video played), the coins the player earned are still paid, without the popup.
    const engine::Ref<WeaponSelection> self(this);
    // Copied now, because the callback cannot read `coinsPerVideo` from a shop that no longer
    // exists.
    const int coins = coinsPerVideo;
    ads->ShowRewardedAd([self, coins] {
        if (WeaponSelection* shop = self.Get()) {
            shop->RewardCoins();
        } else if (state::Prefs* prefs = state::Prefs::Instance()) {
            prefs->SetCurrentCash(detail::AddCoins(prefs->CurrentCash(), coins));
        }
    });
}

// Called from the video's callback while the shop still exists. The OK button of the popup leaves
// for the level selection; the payment does not wait for that tap.
void WeaponSelection::RewardCoins() {
    if (PopupHandler* popup = detail::NewPopup(*this, kType, popupTemplate, "the coins-received message")) {
        const std::string amount = std::to_string(coinsPerVideo);
        popup->SetupPopup(
            CoinsText(coinsPerVideo), "You have received " + amount + " COINS",
            [] {
                detail::PlayBtnSound();
                if (state::LevelLoader* loader = state::LevelLoader::Instance()) loader->GoToLevelSelection();
            },
            nullptr);
        popup->SetPositiveBtnTxt("OK");
    }
    // Outside the popup's block, so the coins are paid even when no popup could be made. The
    // balance is read at this point, not when the video began, so changes made in between are
    // kept.
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the video reward"))
        prefs->SetCurrentCash(detail::AddCoins(prefs->CurrentCash(), coinsPerVideo));
    ShowCashTxt();
}

void WeaponSelection::BackBtn_OnClick() {
    detail::PlayBtnSound();
    if (state::LevelLoader* loader = detail::LoaderFor(*this, kType, "back")) loader->GoToLevelSelection();
}

}  // namespace menus
