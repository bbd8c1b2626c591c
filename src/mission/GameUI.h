#pragma once
#include <string>

#include "mission/PauseScreen.h"
#include "platform/engine/Engine.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/math/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class GunComponent;
class PlayerArsenal;
}  // namespace kit

namespace mission {

class LevelManager;

/// The heads-up display of a level scene, on the object named "GameUI": the player's health as a
/// number beside a health icon, the ammunition as magazine "/" reserve, a pause button and a hidden
/// level-jump panel. It keeps itself current by listening to the kit: the player character's health
/// changes, the bullets and ammo changes of every gun in the player's weapon set, and the set's
/// weapon draws. The ammunition shown is always the drawn gun's: a change to a gun in the holster
/// (the start-up of every gun, say) does not reach the text.
///
/// Health reads the hit points rounded down, never below 0; both the number and the icon turn red
/// below 20 and take the icon's template colour otherwise. Ammunition turns red once magazine plus
/// reserve is at most the gun's magazine capacity, and the "LOW AMMO" tag (`ammoLowTxt`) shows with
/// it, so the warning does not rest on colour alone; both go back (the text to its template colour)
/// once the drawn gun holds more again. While the drawn gun's magazine is empty the ammunition text
/// pulses in size and strength with the heartbeat of the combat cues.
///
/// Mission state, read each frame from the scene's LevelManager: a banner (`waveBannerTxt`) for
/// `kBannerSeconds` when a wave begins ("WAVE 2 / 3") and when it is cleared ("WAVE 2 / 3
/// CLEARED"), and the enemies left in the running wave (`enemiesLeftTxt`, "ENEMIES LEFT 4"), shown
/// from its trigger until it is cleared.
///
/// Lifecycle: when woken it finds the player on "FPS Player"; every enable subscribes (player's
/// health, then each gun's ammo, then each gun's bullets, walking the weapon set in order and
/// skipping empty entries) and every disable removes the same, so `EnableUI(false)` at the end of a
/// mission also silences it. The player character must be woken before the HUD (it finds its weapon
/// set then). At start it makes the pause overlay from `pauseScreenTemplate` and hides it.
///
/// The level-jump panel is for development: it loads any level, locked ones included. Its LEVELS
/// button ships hidden and is shown only when `showLevelJump` (a debug setting of the scene data) is
/// set.
class GameUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> levelsHolder;
    /// The button that opens the level-jump panel; shown at start only with `showLevelJump`.
    engine::Ref<engine::GameObject> levelsBtn;
    /// Debug setting: offer the level-jump panel. Off in the shipped game.
    bool showLevelJump = false;
    const engine::Template* pauseScreenTemplate = nullptr;
    engine::Ref<ui::Text> playerHPTxt;
    engine::Ref<ui::Image> playerHPImg;
    engine::Ref<ui::Text> ammoTxt;
    /// Shown while ammunition is low; optional.
    engine::Ref<ui::Text> ammoLowTxt;
    /// The wave banner and the enemies-left line; optional, hidden at start.
    engine::Ref<ui::Text> waveBannerTxt;
    engine::Ref<ui::Text> enemiesLeftTxt;
    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<engine::GameObject> pauseScreen;
    engine::Ref<PauseScreen> pauseScreenHandler;
    /// The health icon's template colour, taken at start: the normal health colour.
    math::Vector4 hpColorOld{1.0f, 1.0f, 1.0f, 1.0f};

    /// Below this many hit points (after rounding down) health shows in red.
    static constexpr int kLowHealth = 20;
    /// Game seconds a wave banner stays up.
    static constexpr float kBannerSeconds = 2.5f;
    /// Largest growth of the ammunition text's font while it pulses.
    static constexpr int kAmmoPulseGrowth = 12;
    /// Low health and low ammunition: (1, 0, 0, 1).
    static const math::Vector4 kRed;

    /// Click sound, time scale 0, the pause overlay shown. Without an overlay (a template fault) it
    /// writes an error line and leaves the game running: nothing could resume it.
    void PauseBtn_OnClick();
    /// Shows or hides the HUD's own object; hiding it also hides the pause overlay.
    void EnableUI(bool enable);
    /// Shows the level-jump panel when hidden, hides it when shown.
    void MenuBtn_OnClick();
    /// Loads level `levelNumber` - 1 (one-based, as the panel labels it) through the level loader. A
    /// number outside 1 .. the loader's level count writes an error line and loads nothing.
    void LevelBtn_OnClick(int levelNumber);
    void SetAmmoTxt(const std::string& txt);
    void SetAmmoColor(const math::Vector4& clr);

    // ---- published state, what the widgets show ----
    /// The drawn gun's magazine plus reserve is at most one magazine.
    bool AmmoLow() const { return ammoLow; }
    /// The drawn gun's magazine is empty: the ammunition text pulses.
    bool MagazineEmpty() const { return magazineEmpty; }
    /// The banner's text and its strength (1 fresh, 0 gone).
    const std::string& BannerText() const { return bannerText; }
    float BannerStrength() const { return bannerStrength; }
    /// Enemies left in the running wave, or -1 while no wave runs (walking between waves).
    int EnemiesLeft() const { return enemiesLeft; }

    /// Registers "GameUI" with its scene-data fields (levelsHolder, levelsBtn, showLevelJump,
    /// pauseScreenTemplate, playerHPTxt, playerHPImg, ammoTxt) and PauseBtn_OnClick, EnableUI,
    /// MenuBtn_OnClick, LevelBtn_OnClick and SetAmmoTxt as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    /// The back key pauses, as the pause button does (the overlay, once up, answers it itself).
    void Update() override;
    void LateUpdate() override;

private:
    void ShowBanner(std::string text);
    void UpdateMissionState();
    void UpdateAmmoPulse();
    void OnPlayerHealthChanged(kit::PlayerCharacter* sender, const engine::EventArgs& e);
    void OnBulletsChanged(kit::GunComponent* sender, const engine::EventArgs& e);
    void OnAmmoChanged(kit::GunComponent* sender, const engine::EventArgs& e);
    void OnWeaponDrawn(kit::GunComponent* sender, const engine::EventArgs& e);
    /// True when `gun` is the weapon set's drawn gun (any gun when there is no set).
    bool IsDrawn(const kit::GunComponent* gun) const;
    kit::PlayerArsenal* Arsenal() const;
    void UpdateAmmo(int bullets, int ammo, int lowThreshold);
    void SubscribeAmmoChange();
    void SubscribeBulletsChange();
    void UnsubscribeAmmoChange();
    void UnsubscribeBulletsChange();
    /// Runs `fn` on the gun of every non-empty entry of the player's weapon set, in order.
    template <class Fn>
    void ForEachGun(Fn fn) const;
    void SetHealthColor(const math::Vector4& clr);
    std::string Where() const;

    /// The set whose weapon draws are followed, so that the same one is let go.
    engine::Ref<kit::PlayerArsenal> drawnGunSet;

    engine::Ref<LevelManager> levelManager;
    math::Vector4 ammoColorOld{1.0f, 1.0f, 1.0f, 1.0f};
    int ammoFontSize = 0;
    bool ammoLow = false;
    bool magazineEmpty = false;
    std::string bannerText;
    float bannerTime = -100.0f;
    float bannerStrength = 0.0f;
    int enemiesLeft = -1;
    /// The wave whose start was last announced, and whether its clearing was.
    int announcedWave = -1;
    bool announcedClear = false;
};

}  // namespace mission
