#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}
namespace state {
class Prefs;
}

namespace menus {

/// The settings panel, made over the main menu on demand: music and sound switches shown as pairs of
/// buttons (the "on" button visible while the switch is on, the "off" one while it is off) and a
/// slider for the aim sensitivity the next mission uses. Each change is stored at once through
/// `state::Prefs`, but for the slider while it is held: a drag stores its last value once, when the
/// finger comes up (or the panel goes first); the music and sound switches go through `AudioManager`.
///
/// Beside those: music and sound volume sliders (0..100) with their numbers, the number of the
/// sensitivity, an invert-look switch (a pair of buttons like the audio ones) and a field of view
/// slider with its number. These are optional template fields: a panel without them still works.
/// Their sliders store like the sensitivity one (once, when let go); the numbers follow the finger.
///
/// A second page of rows (`morePage`, shown and hidden by the more button over the first page's
/// rows) holds the aim assistance (off / low / high, a button that steps on), whether the mouse gets
/// it too, the daily reminder and the fullscreen window (pairs of buttons like the audio ones). The
/// reminder switch reschedules or withdraws the reminder at once; fullscreen is asked of the device.
///
/// Sits on the root of the panel template; every field is template data. Whoever makes the panel
/// gives the done button its action (`SetDoneBtnAction`); the panel does not close itself.
class Settings : public engine::Component {
public:
    Settings();

    engine::Ref<ui::Button> musicOnBtn;
    engine::Ref<ui::Button> musicOffBtn;
    engine::Ref<ui::Button> soundOnBtn;
    engine::Ref<ui::Button> soundOffBtn;
    engine::Ref<ui::Slider> aimSensiSlider;
    engine::Ref<ui::Button> doneBtn;
    engine::Ref<ui::Text> aimSensiText;
    engine::Ref<ui::Slider> musicVolumeSlider;
    engine::Ref<ui::Text> musicVolumeText;
    engine::Ref<ui::Slider> soundVolumeSlider;
    engine::Ref<ui::Text> soundVolumeText;
    engine::Ref<ui::Button> invertOnBtn;
    engine::Ref<ui::Button> invertOffBtn;
    engine::Ref<ui::Slider> fovSlider;
    engine::Ref<ui::Text> fovText;
    engine::Ref<ui::Button> difficultyBtn;
    engine::Ref<ui::Text> difficultyText;
    engine::Ref<ui::Button> aimAssistBtn;
    engine::Ref<ui::Text> aimAssistText;
    engine::Ref<ui::Button> assistMouseOnBtn;
    engine::Ref<ui::Button> assistMouseOffBtn;
    engine::Ref<ui::Button> reminderOnBtn;
    engine::Ref<ui::Button> reminderOffBtn;
    engine::Ref<ui::Button> fullscreenOnBtn;
    engine::Ref<ui::Button> fullscreenOffBtn;
    /// The second page and the label of the button that shows it ("MORE" / "BACK").
    engine::Ref<engine::GameObject> morePage;
    engine::Ref<ui::Text> moreText;
    /// Slider range. The template's own slider range should be the same, because the stored value is
    /// put on the slider before the range is.
    float minSensi = 0.0f;
    float maxSensi = 1.0f;

    /// Music "on" tapped: the music goes off.
    void MusicOnBtn_OnClick();
    /// Music "off" tapped: the music comes back.
    void MusicOffBtn_OnClick();
    void SoundOnBtn_OnClick();
    void SoundOffBtn_OnClick();
    /// Stores `value` as the aim sensitivity, or, while the slider is held, keeps it to be stored
    /// when the slider is let go; bound to the slider's value list.
    void AimSensiSlider_OnValueChanged(float value);
    void MusicVolumeSlider_OnValueChanged(float value);
    void SoundVolumeSlider_OnValueChanged(float value);
    void FovSlider_OnValueChanged(float value);
    /// Invert "on" tapped: the look goes back to normal; "off" tapped: it is inverted.
    void InvertOnBtn_OnClick();
    void InvertOffBtn_OnClick();
    /// Steps the difficulty on: Recruit, Regular, Veteran, then Recruit again.
    void DifficultyBtn_OnClick();
    /// Steps the aim assistance on: off, low, high, then off again.
    void AimAssistBtn_OnClick();
    /// The "on" button of a switch tapped turns it off; the "off" one turns it on.
    void AssistMouseOnBtn_OnClick();
    void AssistMouseOffBtn_OnClick();
    void ReminderOnBtn_OnClick();
    void ReminderOffBtn_OnClick();
    void FullscreenOnBtn_OnClick();
    void FullscreenOffBtn_OnClick();
    /// Shows the second page, or hides it again.
    void MoreBtn_OnClick();
    /// Adds `action` to the done button's click list (nothing is ever removed).
    void SetDoneBtnAction(std::function<void()> action);

    /// Registers "Settings" with its fields and the button and slider handlers.
    static void Register(engine::TypeRegistry& types);

protected:
    /// Before the first frame: UpdateMusicBtn, UpdateSoundBtn, InitAimSensiSlider.
    void Start() override;
    /// The back key closes the panel as its done button does.
    void Update() override;

    /// A drag cut short by the panel's end still stores its value.
    void OnDestroy() override;

private:
    /// A slider whose value is stored once it is let go; `store` writes it through Prefs.
    struct Stored {
        engine::Ref<ui::Slider> Settings::*slider;
        engine::Ref<ui::Text> Settings::*text;
        void (Settings::*store)(float);
        std::string (*format)(float);
        std::optional<float> pending;
    };
    void OnSliderMoved(Stored& s, float value);
    void StorePending(Stored& s);
    void InitExtraSliders();
    void StoreSensitivity(float value);
    void StoreMusicVolume(float value);
    void StoreSoundVolume(float value);
    void StoreFov(float value);
    void UpdateInvertBtn();
    void UpdateDifficultyText();
    /// A switch of the second page: the stored value, a store, and its pair of buttons.
    struct Toggle {
        engine::Ref<ui::Button> Settings::*on;
        engine::Ref<ui::Button> Settings::*off;
        bool (state::Prefs::*get)() const;
        void (Settings::*set)(bool);
    };
    static const Toggle kToggles[3];
    void SetToggle(const Toggle& t, bool on);
    void UpdateToggles();
    void UpdateAimAssistText();
    void UpdateMorePage();
    void StoreAssistMouse(bool on);
    void StoreReminder(bool on);
    void StoreFullscreen(bool on);
    void UpdateMusicBtn();
    void UpdateSoundBtn();
    /// Value first, then minimum, then maximum: the value is limited by the range the slider has
    /// when it is set, and a slider that reports the change stores the limited value.
    void InitAimSensiSlider();

    // Moved by a drag not yet let go, one per slider; the sensitivity comes first.
    Stored sliders[4];
    bool settingUp = false;  // the extra sliders are being given their range and stored value
};

}  // namespace menus
