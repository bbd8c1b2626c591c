#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "state/Difficulty.h"

namespace state {
/// Aim assistance levels as the settings store keeps them (the look controller has its own copy).
enum class AimAssist { Off = 0, Low = 1, High = 2 };
const char* NameOf(AimAssist a);
}  // namespace state

namespace settings {
class SettingsStore;
}

namespace state {

/// The only gateway between the game and the persistent settings store: coins, unlocked and cleared
/// levels, owned and equipped weapons, the sound and music switches, the aim sensitivity and the two
/// once-only message flags. Every read goes to the store and every write straight into it, so all
/// screens see the latest value. Holds no game rules: callers enforce prices, rewards and bounds.
///
/// A long-lived singleton that comes with the scene data (see `engine::ClaimSingleton`).
class Prefs : public engine::Component {
public:
    /// The single live store; nullptr until the first store object is activated.
    static Prefs* Instance() { return instance.Get(); }

    float defaultSensi = 0.0f;  // aim sensitivity reported while none is stored (scene data)

    const std::string k_levelNumber = "IsUnlockedLevelNumber";
    const std::string k_levelCleared = "IsClearedLevelNumber";
    const std::string k_hasWeapon = "HasWeaponNumber";
    const std::string k_selectedWeapon = "SelectedWeapon";
    const std::string k_cash = "Cash";
    const std::string k_soundState = "SoundState";
    const std::string k_musicState = "MusicState";
    const std::string k_startPopupShown = "StartPopupShown";
    const std::string k_gameEndPopupShown = "GameEndPopupShown";
    const std::string k_aimSensitivity = "AimSensitivity";
    // Settings added beside the ones above; each has a key of its own and an absent value that plays
    // as the game did before it existed.
    const std::string k_musicVolume = "MusicVolume";
    const std::string k_soundVolume = "SoundVolume";
    const std::string k_invertLook = "InvertLook";
    const std::string k_fieldOfView = "FieldOfView";
    static constexpr const char* kDifficultyKey = "Difficulty";
    const std::string k_difficulty = kDifficultyKey;
    const std::string k_aimAssist = "AimAssist";
    const std::string k_aimAssistMouse = "AimAssistMouse";
    const std::string k_reminder = "Reminder";
    const std::string k_fullscreen = "Fullscreen";
    const std::string k_touchButtonSize = "TouchButtonSize";
    const std::string k_touchButtonOpacity = "TouchButtonOpacity";
    const std::string k_touchLeftHanded = "TouchLeftHanded";

    static constexpr int kMaxVolume = 100;
    /// Field of view range on the desktop, degrees, and the view the player template has.
    static constexpr int kMinFov = 60;
    static constexpr int kMaxFov = 90;
    static constexpr int kDefaultFov = 65;
    /// On a phone the range is 60..75: the screen is small and near the eye, so a wider view makes the
    /// enemies tiny and stretches the edges, and the touch look speed is tuned round the default.
    static constexpr int kMaxPhoneFov = 75;
#if defined(__ANDROID__)
    static constexpr bool kPhoneBuild = true;
#else
    static constexpr bool kPhoneBuild = false;
#endif
    /// The field of view range in force: the phone's in a phone build (tests may switch it).
    bool phoneFovRange = kPhoneBuild;
    int MinFov() const {
        return kMinFov;
    }
    int MaxFov() const {
        return phoneFovRange ? kMaxPhoneFov : kMaxFov;
    }
    /// Touch buttons: size in percent of the template's, and opacity in percent (the template's
    /// buttons are 55 % opaque).
    static constexpr int kMinTouchSize = 60;
    static constexpr int kMaxTouchSize = 150;
    static constexpr int kMinTouchOpacity = 20;
    static constexpr int kMaxTouchOpacity = 100;
    static constexpr int kDefaultTouchOpacity = 55;

    /// Touch look sensitivity: the stored float, else `defaultSensi`.
    float AimSensitivity() const;
    void SetAimSensitivity(float value);
    /// Equipped weapon number; 0 when none is stored.
    int SelectedWeapon() const;
    void SetSelectedWeapon(int weaponNumber);
    /// Coins; 0 when none are stored. Written unchanged, negative values included.
    int CurrentCash() const;
    void SetCurrentCash(int cash);
    /// Sound effects on; absent reads as on.
    bool IsSoundOn() const;
    void SetIsSoundOn(bool on);
    /// Music on; absent reads as on.
    bool IsMusicOn() const;
    void SetIsMusicOn(bool on);
    /// First-mission message already shown; absent reads as false.
    bool IsStartPopupShown() const;
    void SetIsStartPopupShown(bool shown);
    /// Game-end message already shown; absent reads as false.
    bool IsGameEndPopupShown() const;
    void SetIsGameEndPopupShown(bool shown);

    /// Music and sound volumes, 0..100; absent reads as 100. Stored values outside the range read as
    /// the nearest end of it, and writes are limited the same way.
    int MusicVolume() const;
    void SetMusicVolume(int volume);
    int SoundVolume() const;
    void SetSoundVolume(int volume);
    /// Vertical look inverted (dragging up looks down); absent reads as false.
    bool IsLookInverted() const;
    void SetIsLookInverted(bool inverted);
    /// Field of view outside the sights (the one the camera is given), degrees in MinFov()..MaxFov();
    /// absent reads as kDefaultFov. Limited on read and on write like the volumes (a wider value stored
    /// on a desktop plays as the phone's widest).
    int FieldOfView() const;
    void SetFieldOfView(int degrees);

    /// Enemy difficulty, stored as 0 (Recruit), 1 (Regular) or 2 (Veteran); absent or any other stored
    /// number reads as Regular.
    Difficulty GetDifficulty() const;
    void SetDifficulty(Difficulty d);
    /// Writes `d` the way SetDifficulty does, into a store no scene has reached yet (the command line).
    static void StoreDifficulty(settings::SettingsStore& store, Difficulty d);

    /// Aim assistance for touch and pad look, stored as 0 (off), 1 (low) or 2 (high); absent or any
    /// other number reads as low.
    AimAssist GetAimAssist() const;
    void SetAimAssist(AimAssist a);
    /// The mouse gets the aim assistance too; absent reads as false.
    bool IsAimAssistOnMouse() const;
    void SetIsAimAssistOnMouse(bool on);
    /// The daily reminder is scheduled; absent reads as true.
    bool IsReminderOn() const;
    void SetIsReminderOn(bool on);
    /// The window fills the screen; absent reads as false.
    bool IsFullscreen() const;
    void SetIsFullscreen(bool on);

    /// The touch buttons' layout: size in kMinTouchSize..kMaxTouchSize percent (absent 100), opacity in
    /// kMinTouchOpacity..kMaxTouchOpacity percent (absent kDefaultTouchOpacity), both limited on read
    /// and on write like the volumes; left-handed (mirrored to the left edge), absent false.
    int TouchButtonSize() const;
    void SetTouchButtonSize(int percent);
    int TouchButtonOpacity() const;
    void SetTouchButtonOpacity(int percent);
    bool IsTouchLeftHanded() const;
    void SetIsTouchLeftHanded(bool leftHanded);

    /// Weapon `weaponNumber` is owned; absent reads as owned for weapon 0 only.
    bool HasWeapon(int weaponNumber) const;
    void SetHasWeaponStatus(int weaponNumber, bool status);
    /// Stores level `levelNumber` as unlocked or locked.
    void SetLevelUnlockStatus(int levelNumber, bool status);
    /// Level `levelIdx` is unlocked; absent reads as unlocked for level 0 only.
    bool IsLevelUnlocked(int levelIdx) const;
    /// Level `levelIdx` has been cleared; absent reads as false.
    bool IsLevelCleared(int levelIdx) const;
    /// Stores level `levelIdx` as cleared.
    void MarkLevelClear(int levelIdx);

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;

private:
    static thread_local engine::Ref<Prefs> instance;

    settings::SettingsStore* Store() const;
    int GetInt(const std::string& key, int def) const;
    void SetInt(const std::string& key, int value);
    bool GetBool(const std::string& key, bool absent) const {
        return GetInt(key, absent ? 1 : 0) == 1;
    }
    void SetBool(const std::string& key, bool value) {
        SetInt(key, value ? 1 : 0);
    }
};

}  // namespace state
