/*
 * Drives the HUD of a level: health, ammunition, wave banner, enemy count, pause and level jump.
 * Health and ammunition change through events from the player and his guns, while the pulse of the
 * ammunition text and the state of the waves are polled in LateUpdate. Awake finds the player,
 * OnEnable subscribes to him and his weapon set, and Start records the template's normal colours
 * and size, which later updates return to. Pausing stops game time and shows an overlay that Start
 * has made from a template.
 */
#include "mission/GameUI.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "menus/common/AudioManager.h"
#include "menus/common/BackKey.h"
#include "menus/common/ScreenSupport.h"
#include "mission/CombatCues.h"
#include "mission/LevelManager.h"
#include "mission/PauseScreen.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/SpawnTrigger.h"
#include "state/LevelLoader.h"

namespace mission {

// Shared by low health and low ammunition.
const math::Vector4 GameUI::kRed{1.0f, 0.0f, 0.0f, 1.0f};

void GameUI::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<GameUI>(types, "GameUI")
        .Field("levelsHolder", &GameUI::levelsHolder)
        .Field("levelsBtn", &GameUI::levelsBtn)
        .Field("showLevelJump", &GameUI::showLevelJump)
        .Field("pauseScreenTemplate", &GameUI::pauseScreenTemplate)
        .Field("playerHPTxt", &GameUI::playerHPTxt)
        .Field("playerHPImg", &GameUI::playerHPImg)
        .Field("ammoTxt", &GameUI::ammoTxt)
        .Field("ammoLowTxt", &GameUI::ammoLowTxt)
        .Field("waveBannerTxt", &GameUI::waveBannerTxt)
        .Field("enemiesLeftTxt", &GameUI::enemiesLeftTxt)
        .Method("PauseBtn_OnClick", &GameUI::PauseBtn_OnClick)
        .Method("EnableUI", &GameUI::EnableUI)
        .Method("MenuBtn_OnClick", &GameUI::MenuBtn_OnClick)
        .Method("LevelBtn_OnClick", &GameUI::LevelBtn_OnClick)
        .Method("SetAmmoTxt", &GameUI::SetAmmoTxt);
}

std::string GameUI::Where() const {
    return "GameUI on " + gameObject().Path() + ": ";
}

// The player has to be found here, because OnEnable already subscribes to him.
void GameUI::Awake() {
    engine::GameObject* go = world().Find("FPS Player");
    player = go ? go->GetComponent<kit::PlayerCharacter>() : nullptr;
    if (!player)
        world().log.Error(Where() +
                          (go ? "\"FPS Player\" has no PlayerCharacter" : "no object named \"FPS Player\"") +
                          "; health and ammunition are not shown");
}

// Does nothing without a player or weapon set, and skips empty slots and weapons that have no
// GunComponent, so callers need no checks of their own.
template <class Fn>
void GameUI::ForEachGun(Fn fn) const {
    const kit::PlayerCharacter* p = player.Get();
    const kit::PlayerArsenal* arsenal = p ? p->Arsenal() : nullptr;
    if (!arsenal) return;
    for (const engine::Ref<engine::GameObject>& weapon : arsenal->weaponOrder)
        if (const engine::GameObject* go = weapon.Get())
            if (kit::GunComponent* gun = go->GetComponent<kit::GunComponent>()) fn(*gun);
}

kit::PlayerArsenal* GameUI::Arsenal() const {
    kit::PlayerCharacter* p = player.Get();
    return p ? p->Arsenal() : nullptr;
}

void GameUI::OnEnable() {
    if (kit::PlayerCharacter* p = player.Get()) {
        p->HealthChanged.Add(this, &GameUI::OnPlayerHealthChanged);
        // The gun subscriptions below go through the weapon set, so without one they would
        // silently follow nothing; the error line makes a wrong waking order visible.
        if (!p->Arsenal())
            world().log.Error(Where() +
                              "the player has no weapon set yet; the player must be woken before the HUD");
    }
    SubscribeAmmoChange();
    SubscribeBulletsChange();
    if (kit::PlayerArsenal* arsenal = Arsenal()) {
        arsenal->WeaponDrawn.Add(this, &GameUI::OnWeaponDrawn);
        // Remembers the set that was subscribed to, so OnDisable removes the handler from that one
        // without asking the player again.
        drawnGunSet = arsenal;
    }
}

void GameUI::OnDisable() {
    if (kit::PlayerCharacter* p = player.Get()) p->HealthChanged.Remove(this, &GameUI::OnPlayerHealthChanged);
    UnsubscribeAmmoChange();
    UnsubscribeBulletsChange();
    if (kit::PlayerArsenal* arsenal = drawnGunSet.Get())
        arsenal->WeaponDrawn.Remove(this, &GameUI::OnWeaponDrawn);
    // Emptied so that a later OnDisable cannot act on a set from an earlier enabling.
    drawnGunSet.Reset();
}

void GameUI::SubscribeAmmoChange() {
    ForEachGun([this](kit::GunComponent& gun) { gun.AmmoChanged.Add(this, &GameUI::OnAmmoChanged); });
}
void GameUI::SubscribeBulletsChange() {
    ForEachGun([this](kit::GunComponent& gun) { gun.BulletsChanged.Add(this, &GameUI::OnBulletsChanged); });
}
void GameUI::UnsubscribeAmmoChange() {
    ForEachGun([this](kit::GunComponent& gun) { gun.AmmoChanged.Remove(this, &GameUI::OnAmmoChanged); });
}
void GameUI::UnsubscribeBulletsChange() {
    ForEachGun(
        [this](kit::GunComponent& gun) { gun.BulletsChanged.Remove(this, &GameUI::OnBulletsChanged); });
}

void GameUI::Start() {
    if (engine::GameObject* btn = levelsBtn.Get()) btn->SetActive(showLevelJump);
    // With the level jump switched off, the panel is closed as well as its button, since it could
    // have been left open in the scene.
    if (!showLevelJump)
        if (engine::GameObject* panel = levelsHolder.Get()) panel->SetActive(false);
    if (!pauseScreenTemplate) {
        world().log.Error(Where() + "pauseScreenTemplate is not set; the pause button does nothing");
    } else if (engine::GameObject* overlay = world().Instantiate(pauseScreenTemplate)) {
        // Instantiate has said why when it could not build the copy.
        pauseScreen = overlay;
        pauseScreenHandler = overlay->GetComponent<PauseScreen>();
        if (PauseScreen* handler = pauseScreenHandler.Get())
            handler->SetVisibility(false);
        else
            world().log.Error(Where() + "the pause overlay template has no PauseScreen on its root");
    }
    // The image's colour is taken as the normal one before any change to red, and SetHealthColor
    // then gives it to the text as well.
    if (const ui::Image* img = playerHPImg.Get())
        hpColorOld = img->color;
    else
        world().log.Error(Where() + "playerHPImg is not set; the normal health colour is white");
    SetHealthColor(hpColorOld);
    if (const ui::Text* t = ammoTxt.Get()) {
        ammoColorOld = t->color;
        // A size above 0 also tells UpdateAmmoPulse that the template has been read.
        ammoFontSize = t->fontSize;
    }
    // These three stay hidden until there is something to show in them.
    for (const engine::Ref<ui::Text>& t : {ammoLowTxt, waveBannerTxt, enemiesLeftTxt})
        if (ui::Text* text = t.Get()) text->gameObject().SetActive(false);
    // The drawn gun's count may have arrived before the normal colour was known.
    if (const kit::PlayerArsenal* arsenal = Arsenal())
        if (const kit::GunComponent* gun = arsenal->CurrentGun())
            UpdateAmmo(gun->BulletsLeft(), gun->Ammo(), gun->bulletsPerClip);
}

void GameUI::SetHealthColor(const math::Vector4& clr) {
    if (ui::Text* t = playerHPTxt.Get()) t->color = clr;
    if (ui::Image* img = playerHPImg.Get()) img->color = clr;
}

void GameUI::OnPlayerHealthChanged(kit::PlayerCharacter* sender, const engine::EventArgs&) {
    // Falls back to the player found in Awake when the event carries no sender.
    const kit::PlayerCharacter* p = sender ? sender : player.Get();
    if (!p) return;
    // Rounded down and kept within 0 .. the largest int: the kit's hit points are any finite float.
    const double points = std::floor(double(p->HitPoints()));
    // Compared as double, which holds the largest int exactly where a float would round it up;
    // converting a value out of range to int is undefined. So 19.7 shows 19, and -3 shows 0.
    const int hp = points < 0.0                                       ? 0
                   : points > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                      : int(points);
    if (ui::Text* t = playerHPTxt.Get()) t->text = std::to_string(hp);
    // Tests the rounded number, so the colour always agrees with the figure on screen.
    SetHealthColor(hp < kLowHealth ? kRed : hpColorOld);
}

// All guns in the set are subscribed to, but there is one ammunition text, so changes of a gun
// that is not drawn are dropped here.
bool GameUI::IsDrawn(const kit::GunComponent* gun) const {
    const kit::PlayerArsenal* arsenal = Arsenal();
    // Without a set to ask, every gun is shown as it changes.
    return gun && (!arsenal || arsenal->CurrentGun() == gun);
}

void GameUI::OnBulletsChanged(kit::GunComponent* sender, const engine::EventArgs&) {
    if (IsDrawn(sender)) UpdateAmmo(sender->BulletsLeft(), sender->Ammo(), sender->bulletsPerClip);
}

void GameUI::OnAmmoChanged(kit::GunComponent* sender, const engine::EventArgs&) {
    if (IsDrawn(sender)) UpdateAmmo(sender->BulletsLeft(), sender->Ammo(), sender->bulletsPerClip);
}

// Replaces the previous gun's numbers at once; otherwise they would stay until the new gun fired
// or gained ammunition. The sender is taken as the drawn gun, without asking the set.
void GameUI::OnWeaponDrawn(kit::GunComponent* sender, const engine::EventArgs&) {
    if (sender) UpdateAmmo(sender->BulletsLeft(), sender->Ammo(), sender->bulletsPerClip);
}

// Callers pass the magazine size as the threshold. The two flags are set before the colour and
// pulse, because UpdateAmmoPulse reads them.
void GameUI::UpdateAmmo(int bullets, int ammo, int lowThreshold) {
    SetAmmoTxt(std::to_string(bullets) + "/" + std::to_string(ammo));
    // Low means that loaded and spare rounds together fill no more than one magazine: with a size
    // of 30, 5/20 is low (25) and 0/90 is not, though its magazine is empty. The 64-bit sum cannot
    // overflow for two large counts.
    ammoLow = std::int64_t(bullets) + ammo <= lowThreshold;
    magazineEmpty = bullets <= 0;
    SetAmmoColor(ammoLow ? kRed : ammoColorOld);
    if (ui::Text* t = ammoLowTxt.Get()) t->gameObject().SetActive(ammoLow);
    // SetAmmoColor has just overwritten the alpha, so the pulse is applied again in the same call.
    UpdateAmmoPulse();
}

void GameUI::UpdateAmmoPulse() {
    ui::Text* t = ammoTxt.Get();
    if (!t || ammoFontSize <= 0) return;  // before start: the template's size is not known yet
    // Uses the same curve and clock as the combat cues, so the text beats in time with them. A
    // magazine with rounds gets 0, which brings back the normal size.
    const float pulse = magazineEmpty ? CombatCues::Pulse(world().time.Now()) : 0.0f;
    // Steps of 4 so that the text cache keeps a handful of sizes.
    t->fontSize = ammoFontSize + int(std::lround(pulse * float(kAmmoPulseGrowth) / 4.0f)) * 4;
    // Starts from the base colour each time instead of the current alpha, so the factor does not
    // build up over frames. While empty it runs from 0.45 to 1; a pulse of 0.5 gives 0.725.
    t->color.a = (ammoLow ? kRed : ammoColorOld).a * (magazineEmpty ? 0.45f + 0.55f * pulse : 1.0f);
}

void GameUI::Update() {
    const PauseScreen* overlay = pauseScreenHandler.Get();
    // While the overlay is up, the back key is not offered from here, so it cannot pause a second
    // time.
    if (overlay && overlay->gameObject().ActiveSelf()) return;
    menus::BackKey::OfferFrom(*this, [this] { PauseBtn_OnClick(); });
}

void GameUI::LateUpdate() {
    UpdateAmmoPulse();
    UpdateMissionState();
}

// A new banner replaces the one on screen and starts its time again; nothing is queued.
void GameUI::ShowBanner(std::string text) {
    bannerText = std::move(text);
    bannerTime = world().time.Now();
}

void GameUI::UpdateMissionState() {
    // Searched for each frame until a manager exists, so one that appears after the HUD is still
    // found.
    if (!levelManager) levelManager = world().FindObjectOfType<LevelManager>();
    const LevelManager* manager = levelManager.Get();
    // -1 means there is no count to show. It is set afresh each frame, so the line disappears when
    // the wave or the manager goes.
    enemiesLeft = -1;
    if (manager) {
        const auto& waves = manager->SpawnTriggers();
        const int total = int(waves.size());
        const int wave = manager->WaveCounter();
        const auto label = [total](int w) {
            // The counter starts at 0 and the label at 1: wave 0 of 3 reads "WAVE 1 / 3".
            return "WAVE " + std::to_string(w + 1) + " / " + std::to_string(total);
        };
        // Null while the counter lies outside the list, for example once it has passed the last
        // wave.
        const kit::SpawnTrigger* running =
            wave >= 0 && wave < total ? waves[std::size_t(wave)].Get() : nullptr;
        const int killed = manager->CurrentWaveEnemiesKilled();
        // The announced wave is cleared once the counter has moved past it, or (the last wave) once
        // as many of its soldiers have died as it lists.
        if (announcedWave >= 0 && !announcedClear &&
            (wave > announcedWave || (wave == announcedWave && running && killed >= running->WaveSize()))) {
            ShowBanner(label(announcedWave) + " CLEARED");
            announcedClear = true;
        }
        // A wave is announced once it has triggered, not when the counter reaches it, and
        // `announcedWave` keeps it from being announced again.
        if (running && running->HasTriggered() && wave > announcedWave) {
            ShowBanner(label(wave));
            announcedWave = wave;
            announcedClear = false;
        }
        // With 7 of 10 killed this shows 3; at 10 of 10 the count stays at -1, so "0" is never
        // shown.
        if (running && running->HasTriggered() && killed < running->WaveSize())
            enemiesLeft = running->WaveSize() - killed;
    }
    // Game time, so a banner stands still while the game is paused.
    const float age = world().time.Now() - bannerTime;
    bannerStrength = age >= 0.0f && age < kBannerSeconds ? 1.0f - age / kBannerSeconds : 0.0f;
    if (ui::Text* t = waveBannerTxt.Get()) {
        t->gameObject().SetActive(bannerStrength > 0.0f);
        t->text = bannerText;
        // Full strength for most of its time, then a quick fade.
        t->color.a = std::min(1.0f, bannerStrength * 4.0f);
    }
    if (ui::Text* t = enemiesLeftTxt.Get()) {
        t->gameObject().SetActive(enemiesLeft >= 0);
        if (enemiesLeft >= 0) t->text = "ENEMIES LEFT " + std::to_string(enemiesLeft);
    }
}

// Changes the text alone; the next UpdateAmmo overwrites whatever was set here.
void GameUI::SetAmmoTxt(const std::string& txt) {
    if (ui::Text* t = ammoTxt.Get()) t->text = txt;
}

void GameUI::SetAmmoColor(const math::Vector4& clr) {
    if (ui::Text* t = ammoTxt.Get()) t->color = clr;
}

void GameUI::PauseBtn_OnClick() {
    menus::PlayBtnSound();
    PauseScreen* handler = pauseScreenHandler.Get();
    // Checked before time is stopped, because without an overlay the player would have no screen
    // from which to resume.
    if (!handler) {
        world().log.Error(Where() + "no pause overlay to show; the game is not paused");
        return;
    }
    world().time.SetTimeScale(0.0f);
    handler->SetVisibility(true);
}

void GameUI::EnableUI(bool enable) {
    // Hiding the HUD (the end of the mission) closes the pause overlay too, even one opened in the
    // very frame the end came: its resume would run game time behind the result screen.
    if (!enable)
        if (PauseScreen* handler = pauseScreenHandler.Get()) handler->SetVisibility(false);
    // Comes last: deactivating this object runs OnDisable, which drops the subscriptions, and
    // enabling it again subscribes anew.
    gameObject().SetActive(enable);
}

void GameUI::MenuBtn_OnClick() {
    if (engine::GameObject* panel = levelsHolder.Get())
        panel->SetActive(!panel->ActiveSelf());
    else
        world().log.Error(Where() + "levelsHolder is not set");
}

void GameUI::LevelBtn_OnClick(int levelNumber) {
    state::LevelLoader* loader = engine::InstanceOrLog<state::LevelLoader>(
        world(), Where() + "no LevelLoader; level " + std::to_string(levelNumber) + " is not loaded");
    // InstanceOrLog has already written the error line.
    if (!loader) return;
    if (levelNumber < 1 || levelNumber > loader->TotalLevels()) {
        world().log.Error(Where() + "level button " + std::to_string(levelNumber) + " is outside 1 to " +
                          std::to_string(loader->TotalLevels()) + "; nothing is loaded");
        return;
    }
    // Buttons count from 1 and the loader from 0, so button 5 loads index 4; the check above keeps
    // the index within the loader's total.
    loader->LoadLevel(levelNumber - 1);
}

}  // namespace mission
