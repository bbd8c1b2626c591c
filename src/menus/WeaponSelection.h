#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}
namespace state {
class Weapon;
class WeaponsInfo;
}  // namespace state

namespace menus {

/// The weapon shop: one button per weapon of the catalogue, the selected weapon's model turning on
/// the turntable, its name, price and four stat bars scaled against the best weapons of the
/// catalogue; buy with coins, equip an owned weapon, or watch a rewarded video for `coinsPerVideo`
/// coins. Ownership, the equipped weapon and the coins live in `state::Prefs`, by weapon number.
///
/// The button lists are indexed by weapon number and must not be longer than the catalogue; an
/// entry beyond it is reported and skipped.
class WeaponSelection : public engine::Component {
public:
    engine::Ref<ui::Text> cashTxt;
    std::vector<engine::Ref<ui::Image>> weaponBtnWindows;
    std::vector<engine::Ref<ui::Image>> weaponBtnImgs;
    const ui::Sprite* weaponBtnNrmlSprite = nullptr;
    const ui::Sprite* weaponBtnSelectedSprite = nullptr;
    math::Vector4 weaponBtnNrmlClr{1.0f, 1.0f, 1.0f, 1.0f};
    math::Vector4 weaponBtnSelectedClr{1.0f, 1.0f, 1.0f, 1.0f};
    /// The turntable; the selected weapon's model is the only thing under it.
    engine::Ref<engine::GameObject> weaponsPresenter;
    engine::Ref<ui::Text> weaponName;
    engine::Ref<ui::Image> dmgBar;
    engine::Ref<ui::Image> ammoBar;
    engine::Ref<ui::Image> magazineSizeBar;
    engine::Ref<ui::Image> accuracyBar;
    /// The price; its parent object is the price panel, hidden for a free weapon.
    engine::Ref<ui::Text> weaponPriceTxt;
    engine::Ref<ui::Button> buyWeaponBtn;
    engine::Ref<ui::Button> equipBtn;
    engine::Ref<ui::Image> equippedImg;
    engine::Ref<ui::Text> coinsBtnTxt;
    const engine::Template* popupTemplate = nullptr;
    std::string videoNotRdyHeading;
    std::string videoNotRdyMsg;
    int coinsPerVideo = 0;

    /// Loaded at start; owned by the resource loader.
    const state::WeaponsInfo* weaponsInfo = nullptr;
    /// The weapon shown; none at creation.
    const state::Weapon* selectedWeapon = nullptr;

    /// A weapon button tapped; `weapon` is bound per button in the scene data.
    void WeaponBtn_OnClick(const state::Weapon* weapon);
    void BuyWeaponBtn_OnClick();
    void EquipBtn_OnClick();
    void GetCoinsBtn_OnClick();
    void BackBtn_OnClick();
    void SetCashTxt(const std::string& txt);

    /// Registers "WeaponSelection" with its scene-data fields and the handlers above.
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
    /// The back key goes back as the back button does.
    void Update() override;

private:
    void UpdateWeaponBtnImgs();
    void SelectWeapon(const state::Weapon* weapon);
    void SetWeaponInfo(const state::Weapon* weapon);
    void SetStatBar(ui::Image* bar, float fill, const state::Weapon& weapon, const char* stat);
    /// Stores the purchase when the coins suffice; true when the weapon is owned afterwards.
    bool BuyWeapon(const state::Weapon* weapon);
    void ShowRewardedAd();
    void showAdd();
    void RewardCoins();
    void ShowCashTxt();
    int WeaponNumber(const state::Weapon* weapon) const;
};

}  // namespace menus
