/*
 * Keeps settings and progress in the world's settings store under string keys, with no copy held
 * here. Most accessors go through `GetInt` and `SetInt`, with switches stored as 1 or 0; the aim
 * sensitivity is the one float. Without a store, reads give the default and writes are logged and
 * dropped. Numbers with a range are limited on both read and write, while the enumerated choices
 * are checked on read.
 */
#include "state/Prefs.h"

#include <algorithm>

#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "platform/settings/SettingsService.h"

namespace state {

// Each thread has its own slot, so `Instance()` finds only a `Prefs` claimed on the calling
// thread.
thread_local engine::Ref<Prefs> Prefs::instance;

void Prefs::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<Prefs>(types, "Prefs").Field("defaultSensi", &Prefs::defaultSensi);
}

void Prefs::Awake() {
    engine::ClaimSingleton(instance, *this);
}

// Looked up on each call rather than kept, and null when the world has no settings service;
// callers must test it.
settings::SettingsStore* Prefs::Store() const {
    auto* service = world().GetService<settings::SettingsService>();
    return service ? &service->Store() : nullptr;
}

int Prefs::GetInt(const std::string& key, int def) const {
    const settings::SettingsStore* s = Store();
    return s ? s->GetInt(key, def) : def;
}

void Prefs::SetInt(const std::string& key, int value) {
    if (settings::SettingsStore* s = Store()) {
        s->SetInt(key, value);
    } else {
        // The caller gets no sign of the failure beyond this log line, and a later read returns
        // the default again.
        world().log.Error("Prefs: no settings store, \"" + key + "\" is not saved");
    }
}

float Prefs::AimSensitivity() const {
    const settings::SettingsStore* s = Store();
    return s ? s->GetFloat(k_aimSensitivity, defaultSensi) : defaultSensi;
}

void Prefs::SetAimSensitivity(float value) {
    if (settings::SettingsStore* s = Store()) {
        s->SetFloat(k_aimSensitivity, value);
    } else {
        world().log.Error("Prefs: no settings store, \"" + k_aimSensitivity + "\" is not saved");
    }
}

int Prefs::SelectedWeapon() const {
    return GetInt(k_selectedWeapon, 0);
}
void Prefs::SetSelectedWeapon(int weaponNumber) {
    SetInt(k_selectedWeapon, weaponNumber);
}
int Prefs::CurrentCash() const {
    return GetInt(k_cash, 0);
}
void Prefs::SetCurrentCash(int cash) {
    SetInt(k_cash, cash);
}
bool Prefs::IsSoundOn() const {
    // Only a stored 1 counts as on. The default applies just when the key is absent, so a stored 2
    // reads as off here.
    return GetBool(k_soundState, true);
}
void Prefs::SetIsSoundOn(bool on) {
    SetBool(k_soundState, on);
}
bool Prefs::IsMusicOn() const {
    return GetBool(k_musicState, true);
}
void Prefs::SetIsMusicOn(bool on) {
    SetBool(k_musicState, on);
}
bool Prefs::IsStartPopupShown() const {
    return GetBool(k_startPopupShown, false);
}
void Prefs::SetIsStartPopupShown(bool shown) {
    SetBool(k_startPopupShown, shown);
}
bool Prefs::IsGameEndPopupShown() const {
    return GetBool(k_gameEndPopupShown, false);
}
void Prefs::SetIsGameEndPopupShown(bool shown) {
    SetBool(k_gameEndPopupShown, shown);
}

int Prefs::MusicVolume() const {
    // Limiting on read too covers values that did not come through the setter: 250 reads as 100
    // and -5 as 0.
    return std::clamp(GetInt(k_musicVolume, kMaxVolume), 0, kMaxVolume);
}
void Prefs::SetMusicVolume(int volume) {
    SetInt(k_musicVolume, std::clamp(volume, 0, kMaxVolume));
}
int Prefs::SoundVolume() const {
    return std::clamp(GetInt(k_soundVolume, kMaxVolume), 0, kMaxVolume);
}
void Prefs::SetSoundVolume(int volume) {
    SetInt(k_soundVolume, std::clamp(volume, 0, kMaxVolume));
}
bool Prefs::IsLookInverted() const {
    return GetBool(k_invertLook, false);
}
void Prefs::SetIsLookInverted(bool inverted) {
    SetBool(k_invertLook, inverted);
}
int Prefs::FieldOfView() const {
    // The limits follow `phoneFovRange` at the time of the call. A stored 90 reads as 75 in the
    // phone range, but reading does not rewrite it, so the desktop range still gives 90.
    return std::clamp(GetInt(k_fieldOfView, kDefaultFov), MinFov(), MaxFov());
}
void Prefs::SetFieldOfView(int degrees) {
    // Unlike a read, this does change the stored number: setting 90 in the phone range saves 75.
    SetInt(k_fieldOfView, std::clamp(degrees, MinFov(), MaxFov()));
}

Difficulty Prefs::GetDifficulty() const {
    const int stored = GetInt(k_difficulty, int(Difficulty::Regular));
    // The number is cast only after it matches a known value, so a stored 7 gives Regular and not
    // an enum value without a name.
    return stored == int(Difficulty::Recruit) || stored == int(Difficulty::Veteran) ? Difficulty(stored)
                                                                                    : Difficulty::Regular;
}
void Prefs::SetDifficulty(Difficulty d) {
    SetInt(k_difficulty, int(d));
}
// Static, so it works before a `Prefs` exists. It uses `kDifficultyKey` because `k_difficulty`
// belongs to an instance; that member is initialised from the same constant, so both reach one
// entry.
void Prefs::StoreDifficulty(settings::SettingsStore& store, Difficulty d) {
    store.SetInt(kDifficultyKey, int(d));
}

const char* NameOf(AimAssist a) {
    switch (a) {
        case AimAssist::Off:
            return "Off";
        case AimAssist::High:
            return "High";
        case AimAssist::Low:
            break;
    }
    // Reached for Low and for a value outside the enum, the same fallback `GetAimAssist` uses.
    return "Low";
}

AimAssist Prefs::GetAimAssist() const {
    const int stored = GetInt(k_aimAssist, int(AimAssist::Low));
    return stored == int(AimAssist::Off) || stored == int(AimAssist::High) ? AimAssist(stored)
                                                                           : AimAssist::Low;
}
void Prefs::SetAimAssist(AimAssist a) {
    SetInt(k_aimAssist, int(a));
}
bool Prefs::IsAimAssistOnMouse() const {
    return GetBool(k_aimAssistMouse, false);
}
void Prefs::SetIsAimAssistOnMouse(bool on) {
    SetBool(k_aimAssistMouse, on);
}
bool Prefs::IsReminderOn() const {
    return GetBool(k_reminder, true);
}
void Prefs::SetIsReminderOn(bool on) {
    SetBool(k_reminder, on);
}
bool Prefs::IsFullscreen() const {
    return GetBool(k_fullscreen, false);
}
void Prefs::SetIsFullscreen(bool on) {
    SetBool(k_fullscreen, on);
}

int Prefs::TouchButtonSize() const {
    return std::clamp(GetInt(k_touchButtonSize, 100), kMinTouchSize, kMaxTouchSize);
}
void Prefs::SetTouchButtonSize(int percent) {
    SetInt(k_touchButtonSize, std::clamp(percent, kMinTouchSize, kMaxTouchSize));
}
int Prefs::TouchButtonOpacity() const {
    // The default of 55 lies inside 20..100, so limiting does not alter it; a stored 5 reads as
    // 20, which keeps the buttons from vanishing.
    return std::clamp(GetInt(k_touchButtonOpacity, kDefaultTouchOpacity), kMinTouchOpacity, kMaxTouchOpacity);
}
void Prefs::SetTouchButtonOpacity(int percent) {
    SetInt(k_touchButtonOpacity, std::clamp(percent, kMinTouchOpacity, kMaxTouchOpacity));
}
bool Prefs::IsTouchLeftHanded() const {
    return GetBool(k_touchLeftHanded, false);
}
void Prefs::SetIsTouchLeftHanded(bool leftHanded) {
    SetBool(k_touchLeftHanded, leftHanded);
}

bool Prefs::HasWeapon(int weaponNumber) const {
    // The number is appended to the key, so weapon 3 is stored under "HasWeaponNumber3". Changing
    // the prefix would lose the ownership already saved.
    return GetBool(k_hasWeapon + std::to_string(weaponNumber), weaponNumber == 0);
}
void Prefs::SetHasWeaponStatus(int weaponNumber, bool status) {
    SetBool(k_hasWeapon + std::to_string(weaponNumber), status);
}
void Prefs::SetLevelUnlockStatus(int levelNumber, bool status) {
    // Despite the parameter's name this is the index counted from 0 that `IsLevelUnlocked` takes;
    // both must build the same key.
    SetBool(k_levelNumber + std::to_string(levelNumber), status);
}
bool Prefs::IsLevelUnlocked(int levelIdx) const {
    // Level 0 needs no stored entry to be open, so a new player has a level to start with. An
    // entry stored as locked still overrides that.
    return GetBool(k_levelNumber + std::to_string(levelIdx), levelIdx == 0);
}
bool Prefs::IsLevelCleared(int levelIdx) const {
    return GetBool(k_levelCleared + std::to_string(levelIdx), false);
}
void Prefs::MarkLevelClear(int levelIdx) {
    // Marking a level again stores the same 1, so repeated clears do no harm.
    SetBool(k_levelCleared + std::to_string(levelIdx), true);
}

}  // namespace state
