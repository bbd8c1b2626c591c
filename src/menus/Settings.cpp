/*
 * Runs a settings panel: it shows the stored preferences as paired buttons, sliders and labels,
 * and carries changes back to state::Prefs. A setting button applies its change at once and then
 * redraws from Prefs, so a change that did not get through leaves the old state showing. Sliders
 * go through the `sliders` table: a move rewrites the label, and the value is stored straight away
 * or, while the slider is held, kept pending until release or OnDestroy. Music and sound switches
 * go through AudioManager; reminder and fullscreen changes are also passed to the notification
 * managers and the device.
 */
#include "menus/Settings.h"

#include <cmath>
#include <cstdio>

#include "menus/MenuSupport.h"
#include "menus/common/AudioManager.h"
#include "menus/common/BackKey.h"
#include "platform/device/Device.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "services/sdk/NotificationsManager.h"
#include "state/Prefs.h"

namespace menus {

namespace {
// Both the registered type name and the prefix of this panel's error lines.
constexpr const char* kType = "Settings";

// Rounds to the nearest whole number, as the stores for volume and field of view do, so label and
// stored value agree: 72.6 shows "73" and is stored as 73.
std::string WholeNumber(float v) {
    return std::to_string(int(std::lround(v)));
}
// 0.756 gives "0.76". snprintf is bounded by the buffer, so a very long number is cut short
// instead of overrunning it.
std::string TwoPlaces(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}
}  // namespace

// One row per slider: the slider, its label, its store function, its label format and an empty
// pending value. The row order is a contract: the value handlers and InitExtraSliders pick rows by
// index, 0 for sensitivity, 1 for music, 2 for sound and 3 for field of view. A new row belongs at
// the end.
Settings::Settings()
    : sliders{
          {&Settings::aimSensiSlider, &Settings::aimSensiText, &Settings::StoreSensitivity, &TwoPlaces, {}},
          {&Settings::musicVolumeSlider,
           &Settings::musicVolumeText,
           &Settings::StoreMusicVolume,
           &WholeNumber,
           {}},
          {&Settings::soundVolumeSlider,
           &Settings::soundVolumeText,
           &Settings::StoreSoundVolume,
           &WholeNumber,
           {}},
          {&Settings::fovSlider, &Settings::fovText, &Settings::StoreFov, &WholeNumber, {}}} {}

// The strings are the names scene data binds to. A C++ member can be renamed freely while its
// string stays; changing a string breaks scenes that use the old one.
void Settings::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<Settings>(types, kType)
        .Field("musicOnBtn", &Settings::musicOnBtn)
        .Field("musicOffBtn", &Settings::musicOffBtn)
        .Field("soundOnBtn", &Settings::soundOnBtn)
        .Field("soundOffBtn", &Settings::soundOffBtn)
        .Field("aimSensiSlider", &Settings::aimSensiSlider)
        .Field("doneBtn", &Settings::doneBtn)
        .Field("aimSensiText", &Settings::aimSensiText)
        .Field("musicVolumeSlider", &Settings::musicVolumeSlider)
        .Field("musicVolumeText", &Settings::musicVolumeText)
        .Field("soundVolumeSlider", &Settings::soundVolumeSlider)
        .Field("soundVolumeText", &Settings::soundVolumeText)
        .Field("invertOnBtn", &Settings::invertOnBtn)
        .Field("invertOffBtn", &Settings::invertOffBtn)
        .Field("fovSlider", &Settings::fovSlider)
        .Field("fovText", &Settings::fovText)
        .Field("difficultyBtn", &Settings::difficultyBtn)
        .Field("difficultyText", &Settings::difficultyText)
        .Field("aimAssistBtn", &Settings::aimAssistBtn)
        .Field("aimAssistText", &Settings::aimAssistText)
        .Field("assistMouseOnBtn", &Settings::assistMouseOnBtn)
        .Field("assistMouseOffBtn", &Settings::assistMouseOffBtn)
        .Field("reminderOnBtn", &Settings::reminderOnBtn)
        .Field("reminderOffBtn", &Settings::reminderOffBtn)
        .Field("fullscreenOnBtn", &Settings::fullscreenOnBtn)
        .Field("fullscreenOffBtn", &Settings::fullscreenOffBtn)
        .Field("morePage", &Settings::morePage)
        .Field("moreText", &Settings::moreText)
        .Field("minSensi", &Settings::minSensi)
        .Field("maxSensi", &Settings::maxSensi)
        .Method("MusicOnBtn_OnClick", &Settings::MusicOnBtn_OnClick)
        .Method("MusicOffBtn_OnClick", &Settings::MusicOffBtn_OnClick)
        .Method("SoundOnBtn_OnClick", &Settings::SoundOnBtn_OnClick)
        .Method("SoundOffBtn_OnClick", &Settings::SoundOffBtn_OnClick)
        .Method("AimSensiSlider_OnValueChanged", &Settings::AimSensiSlider_OnValueChanged)
        .Method("MusicVolumeSlider_OnValueChanged", &Settings::MusicVolumeSlider_OnValueChanged)
        .Method("SoundVolumeSlider_OnValueChanged", &Settings::SoundVolumeSlider_OnValueChanged)
        .Method("FovSlider_OnValueChanged", &Settings::FovSlider_OnValueChanged)
        .Method("InvertOnBtn_OnClick", &Settings::InvertOnBtn_OnClick)
        .Method("InvertOffBtn_OnClick", &Settings::InvertOffBtn_OnClick)
        .Method("DifficultyBtn_OnClick", &Settings::DifficultyBtn_OnClick)
        .Method("AimAssistBtn_OnClick", &Settings::AimAssistBtn_OnClick)
        .Method("AssistMouseOnBtn_OnClick", &Settings::AssistMouseOnBtn_OnClick)
        .Method("AssistMouseOffBtn_OnClick", &Settings::AssistMouseOffBtn_OnClick)
        .Method("ReminderOnBtn_OnClick", &Settings::ReminderOnBtn_OnClick)
        .Method("ReminderOffBtn_OnClick", &Settings::ReminderOffBtn_OnClick)
        .Method("FullscreenOnBtn_OnClick", &Settings::FullscreenOnBtn_OnClick)
        .Method("FullscreenOffBtn_OnClick", &Settings::FullscreenOffBtn_OnClick)
        .Method("MoreBtn_OnClick", &Settings::MoreBtn_OnClick);
}

// The back key runs the done button's own click listeners, so it closes the panel the same way as
// a tap, including the action added by SetDoneBtnAction. Without a done button the key does
// nothing here.
void Settings::Update() {
    BackKey::OfferFrom(*this, [this] {
        if (const ui::Button* done = doneBtn.Get()) done->onClick.Invoke();
    });
}

void Settings::Start() {
    const engine::Ref<Settings> self(this);
    for (int i = 0; i < int(std::size(sliders)); ++i) {
        if (ui::Slider* slider = (this->*sliders[i].slider).Get()) {
            // The listener holds a row index and a reference that empties itself, not a pointer to
            // the row, because the rows live inside this component. A release arriving after the
            // panel is gone finds no Settings and does nothing.
            slider->onRelease.AddListener([self, i] {
                if (Settings* s = self.Get()) s->StorePending(s->sliders[i]);
            });
        }
    }
    UpdateMusicBtn();
    UpdateSoundBtn();
    InitAimSensiSlider();
    UpdateInvertBtn();
    UpdateDifficultyText();
    InitExtraSliders();
    UpdateAimAssistText();
    UpdateToggles();
    UpdateMorePage();
}

namespace {
// Calls the given AudioManager switch, or logs an error and changes nothing when no manager is
// active. The callers then redraw their buttons from Prefs and not from `on`, so the buttons do
// not claim a change that was not made.
void Switch(const Settings& self, void (AudioManager::*op)(bool), bool on) {
    if (AudioManager* audio = engine::InstanceOrLog<AudioManager>(
            self.world(),
            detail::Where(self, kType) + "no AudioManager is active; the switch is not changed"))
        (audio->*op)(on);
}
}  // namespace

// The "On" button is the one visible while music is on, so tapping it switches music off; the
// "Off" button does the reverse. The other button pairs below follow the same pattern.
void Settings::MusicOnBtn_OnClick() {
    detail::PlayBtnSound();
    Switch(*this, &AudioManager::EnableMusic, false);
    UpdateMusicBtn();
}

void Settings::MusicOffBtn_OnClick() {
    detail::PlayBtnSound();
    Switch(*this, &AudioManager::EnableMusic, true);
    UpdateMusicBtn();
}

void Settings::SoundOnBtn_OnClick() {
    detail::PlayBtnSound();
    Switch(*this, &AudioManager::EnableSound, false);
    UpdateSoundBtn();
}

void Settings::SoundOffBtn_OnClick() {
    detail::PlayBtnSound();
    Switch(*this, &AudioManager::EnableSound, true);
    UpdateSoundBtn();
}

// Visible while look is inverted, so a tap stores false.
void Settings::InvertOnBtn_OnClick() {
    detail::PlayBtnSound();
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the invert switch"))
        prefs->SetIsLookInverted(false);
    UpdateInvertBtn();
}

void Settings::InvertOffBtn_OnClick() {
    detail::PlayBtnSound();
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the invert switch"))
        prefs->SetIsLookInverted(true);
    UpdateInvertBtn();
}

void Settings::DifficultyBtn_OnClick() {
    detail::PlayBtnSound();
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "the difficulty");
    if (!prefs) return;
    // Steps through the values 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 is 0. The 3 has to match
    // the number of difficulties, or an added one could not be reached from here.
    prefs->SetDifficulty(state::Difficulty((int(prefs->GetDifficulty()) + 1) % 3));
    UpdateDifficultyText();
}

// Also run from Start, where a panel without this label or without Prefs is quietly left as it is.
void Settings::UpdateDifficultyText() {
    ui::Text* text = difficultyText.Get();
    const state::Prefs* prefs = state::Prefs::Instance();
    if (!text || !prefs) return;
    text->text = state::ShownName(state::NameOf(prefs->GetDifficulty()));
}

void Settings::AimAssistBtn_OnClick() {
    detail::PlayBtnSound();
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "the aim assistance");
    if (!prefs) return;
    // Same cycle as the difficulty, with 3 as the number of aim assistance values.
    prefs->SetAimAssist(state::AimAssist((int(prefs->GetAimAssist()) + 1) % 3));
    UpdateAimAssistText();
}

void Settings::UpdateAimAssistText() {
    ui::Text* text = aimAssistText.Get();
    const state::Prefs* prefs = state::Prefs::Instance();
    if (!text || !prefs) return;
    text->text = state::ShownName(state::NameOf(prefs->GetAimAssist()));
}

// Each row ties a button pair to the Prefs getter that decides which button shows and the function
// that stores a change. The click handlers use fixed indices: 0 mouse assistance, 1 reminder, 2
// fullscreen. Reordering rows without them would make a button change another setting.
const Settings::Toggle Settings::kToggles[3] = {
    {&Settings::assistMouseOnBtn, &Settings::assistMouseOffBtn, &state::Prefs::IsAimAssistOnMouse,
     &Settings::StoreAssistMouse},
    {&Settings::reminderOnBtn, &Settings::reminderOffBtn, &state::Prefs::IsReminderOn,
     &Settings::StoreReminder},
    {&Settings::fullscreenOnBtn, &Settings::fullscreenOffBtn, &state::Prefs::IsFullscreen,
     &Settings::StoreFullscreen},
};

// Stores first and redraws second, because UpdateToggles reads the state back from Prefs; the
// other order would show the old button.
void Settings::SetToggle(const Toggle& t, bool on) {
    detail::PlayBtnSound();
    (this->*t.set)(on);
    UpdateToggles();
}

void Settings::UpdateToggles() {
    const state::Prefs* prefs = state::Prefs::Instance();
    if (!prefs) return;
    // Exactly one button of a pair is shown; a button not set in the scene is skipped by SetShown.
    for (const Toggle& t : kToggles) {
        const bool on = (prefs->*t.get)();
        detail::SetShown((this->*t.on).Get(), on);
        detail::SetShown((this->*t.off).Get(), !on);
    }
}

void Settings::AssistMouseOnBtn_OnClick() {
    SetToggle(kToggles[0], false);
}
void Settings::AssistMouseOffBtn_OnClick() {
    SetToggle(kToggles[0], true);
}
void Settings::ReminderOnBtn_OnClick() {
    SetToggle(kToggles[1], false);
}
void Settings::ReminderOffBtn_OnClick() {
    SetToggle(kToggles[1], true);
}
void Settings::FullscreenOnBtn_OnClick() {
    SetToggle(kToggles[2], false);
}
void Settings::FullscreenOffBtn_OnClick() {
    SetToggle(kToggles[2], true);
}

void Settings::StoreAssistMouse(bool on) {
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the mouse aim assistance"))
        prefs->SetIsAimAssistOnMouse(on);
}

void Settings::StoreReminder(bool on) {
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "the reminder");
    if (!prefs) return;
    // Saved before any manager is told, so the choice is kept even when none exists in this scene.
    prefs->SetIsReminderOn(on);
    // The menu's manager reschedules or withdraws at once; elsewhere (a mission) the reminder is
    // withdrawn now, or scheduled again when the main menu next opens.
    using VantrelSDK::Notifications::NotificationsManager;
    const auto managers = world().FindObjectsOfType<NotificationsManager>();
    for (NotificationsManager* m : managers) m->SetReminderOn(on);
    if (managers.empty() && !on) NotificationsManager::Withdraw(world());
}

void Settings::StoreFullscreen(bool on) {
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "fullscreen");
    if (!prefs) return;
    // The preference is written before the device is looked up, so it stays stored even if the
    // window mode cannot be changed now.
    prefs->SetIsFullscreen(on);
    if (device::Device* dev = detail::DeviceFor(*this, kType, "fullscreen")) dev->SetFullscreen(on);
}

void Settings::MoreBtn_OnClick() {
    detail::PlayBtnSound();
    // Flips the page's own active flag, so the same button opens and closes it. The label is
    // refreshed afterwards because it reads that flag.
    if (engine::GameObject* page = morePage.Get()) page->SetActive(!page->ActiveSelf());
    UpdateMorePage();
}

void Settings::UpdateMorePage() {
    const engine::GameObject* page = morePage.Get();
    // Without a page the label reads "MORE", since the condition tests the pointer before the
    // flag.
    if (ui::Text* text = moreText.Get()) text->text = page && page->ActiveSelf() ? "BACK" : "MORE";
}

void Settings::AimSensiSlider_OnValueChanged(float value) {
    OnSliderMoved(sliders[0], value);
}
void Settings::MusicVolumeSlider_OnValueChanged(float value) {
    OnSliderMoved(sliders[1], value);
}
void Settings::SoundVolumeSlider_OnValueChanged(float value) {
    OnSliderMoved(sliders[2], value);
}
void Settings::FovSlider_OnValueChanged(float value) {
    OnSliderMoved(sliders[3], value);
}

// Takes every value change of a slider. The label follows at once, even during setup, while
// storing depends on who moved it. Dragging the field of view through 65, 68 and 70 rewrites the
// label three times, leaves 70 pending and stores once, on release.
void Settings::OnSliderMoved(Stored& s, float value) {
    if (ui::Text* text = (this->*s.text).Get()) text->text = s.format(value);
    // InitExtraSliders sets this flag while it changes ranges, so values moved by the setup itself
    // are not saved as the player's choice.
    if (settingUp) return;
    // Each store is a synced write of the save file: a drag reports every step of the finger.
    if (const ui::Slider* slider = (this->*s.slider).Get(); slider && slider->IsHeld()) {
        s.pending = value;
        return;
    }
    // A value left from an earlier drag is dropped, or a later StorePending would write it over
    // this newer one.
    s.pending.reset();
    (this->*s.store)(value);
}

// Called on release and again from OnDestroy. Clearing the pending value before storing means the
// second call finds nothing and does not write twice.
void Settings::StorePending(Stored& s) {
    if (!s.pending) return;
    const float value = *s.pending;
    s.pending.reset();
    (this->*s.store)(value);
}

void Settings::StoreMusicVolume(float value) {
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "the music volume");
    if (!prefs) return;
    // The slider works in floats and the preference is a whole number; rounding avoids 49.9 being
    // cut to 49.
    prefs->SetMusicVolume(int(std::lround(value)));
    // Comes after the store because ApplyVolumes is given no level here. With no audio manager the
    // new volume is still saved.
    if (AudioManager* audio = AudioManager::Instance()) audio->ApplyVolumes();
}

void Settings::StoreSoundVolume(float value) {
    state::Prefs* prefs = detail::PrefsFor(*this, kType, "the sound volume");
    if (!prefs) return;
    prefs->SetSoundVolume(int(std::lround(value)));
    if (AudioManager* audio = AudioManager::Instance()) audio->ApplyVolumes();
}

void Settings::StoreFov(float value) {
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the field of view"))
        prefs->SetFieldOfView(int(std::lround(value)));
}

// Kept as the exact float, unlike the volumes; the two decimals are for the label alone.
void Settings::StoreSensitivity(float value) {
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the aim sensitivity"))
        prefs->SetAimSensitivity(value);
}

// A panel closed in the middle of a drag gets no release, so values still pending are written here
// instead of being lost.
void Settings::OnDestroy() {
    for (Stored& s : sliders) StorePending(s);
}

// Adds the action to the done button's click listeners, which Update also invokes for the back
// key. An empty function is ignored, as invoking one would throw std::bad_function_call. Calling
// this twice adds two actions.
void Settings::SetDoneBtnAction(std::function<void()> action) {
    if (!action) return;
    if (ui::Button* b = doneBtn.Get())
        b->onClick.AddListener(std::move(action));
    else
        world().log.Error(detail::Where(*this, kType) + "doneBtn is not set; the panel cannot be closed");
}

// Shows the button matching the stored state and hides its partner. If Prefs is missing, both stay
// as the scene left them.
void Settings::UpdateMusicBtn() {
    const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the music buttons");
    if (!prefs) return;
    const bool on = prefs->IsMusicOn();
    detail::SetShown(musicOnBtn.Get(), on);
    detail::SetShown(musicOffBtn.Get(), !on);
}

void Settings::UpdateSoundBtn() {
    const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the sound buttons");
    if (!prefs) return;
    const bool on = prefs->IsSoundOn();
    detail::SetShown(soundOnBtn.Get(), on);
    detail::SetShown(soundOffBtn.Get(), !on);
}

void Settings::InitAimSensiSlider() {
    ui::Slider* slider = aimSensiSlider.Get();
    if (!slider) {
        world().log.Error(detail::Where(*this, kType) +
                          "aimSensiSlider is not set; the sensitivity cannot be changed");
        return;
    }
    // A reversed range is reported, but setup goes on, so the slider and its label are still
    // filled in.
    if (minSensi > maxSensi)
        world().log.Error(detail::Where(*this, kType) + "minSensi " + std::to_string(minSensi) +
                          " is above maxSensi " + std::to_string(maxSensi) +
                          "; the slider can only show one value");
    if (const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the aim sensitivity"))
        slider->SetValue(prefs->AimSensitivity());
    slider->SetMinValue(minSensi);
    slider->SetMaxValue(maxSensi);
    // The label is read back from the slider once the range is on it, so it shows the value the
    // slider really holds.
    if (ui::Text* text = aimSensiText.Get()) text->text = TwoPlaces(slider->Value());
}

void Settings::UpdateInvertBtn() {
    // A panel without either invert button leaves before Prefs is asked for.
    if (!invertOnBtn && !invertOffBtn) return;
    const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the invert buttons");
    if (!prefs) return;
    const bool on = prefs->IsLookInverted();
    detail::SetShown(invertOnBtn.Get(), on);
    detail::SetShown(invertOffBtn.Get(), !on);
}

// These ranges are the game's own, not template data, and the stored value is always inside them:
// nothing is written back while they are put on the slider.
void Settings::InitExtraSliders() {
    const state::Prefs* prefs = state::Prefs::Instance();
    if (!prefs) return;
    struct Init {
        Stored& s;
        float min, max, value;
    };
    // The values are copied out of Prefs before the first slider is touched. Row 0, the
    // sensitivity, is absent because InitAimSensiSlider sets it up with the template's own range.
    const Init inits[] = {
        {sliders[1], 0.0f, float(state::Prefs::kMaxVolume), float(prefs->MusicVolume())},
        {sliders[2], 0.0f, float(state::Prefs::kMaxVolume), float(prefs->SoundVolume())},
        {sliders[3], float(prefs->MinFov()), float(prefs->MaxFov()), float(prefs->FieldOfView())}};
    // Changing the range can move a slider's value and call OnSliderMoved; with this flag up, such
    // in-between values reach the label but not the save file.
    settingUp = true;
    for (const Init& in : inits) {
        ui::Slider* slider = (this->*in.s.slider).Get();
        if (!slider) continue;
        slider->SetWholeNumbers(true);
        slider->SetMinValue(in.min);
        slider->SetMaxValue(in.max);
        // The range goes on before the value, so the stored value is placed in the final range and
        // not in the one the template came with.
        slider->SetValueWithoutNotify(in.value);
        // The silent set sends no change event, so OnSliderMoved does not run and the label has to
        // be written here.
        if (ui::Text* text = (this->*in.s.text).Get()) text->text = in.s.format(in.value);
    }
    // Must be cleared once the loop ends, or later moves by the player would change labels without
    // being stored.
    settingUp = false;
}

}  // namespace menus
