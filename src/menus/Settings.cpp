#include "menus/Settings.h"

#include "menus/MenuSupport.h"
#include "menus/common/AudioManager.h"
#include "platform/engine/Reflect.h"
#include "state/Prefs.h"

namespace menus {

namespace {
constexpr const char* kType = "Settings";
}

void Settings::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<Settings>(types, kType)
        .Field("musicOnBtn", &Settings::musicOnBtn)
        .Field("musicOffBtn", &Settings::musicOffBtn)
        .Field("soundOnBtn", &Settings::soundOnBtn)
        .Field("soundOffBtn", &Settings::soundOffBtn)
        .Field("aimSensiSlider", &Settings::aimSensiSlider)
        .Field("doneBtn", &Settings::doneBtn)
        .Field("minSensi", &Settings::minSensi)
        .Field("maxSensi", &Settings::maxSensi)
        .Method("MusicOnBtn_OnClick", &Settings::MusicOnBtn_OnClick)
        .Method("MusicOffBtn_OnClick", &Settings::MusicOffBtn_OnClick)
        .Method("SoundOnBtn_OnClick", &Settings::SoundOnBtn_OnClick)
        .Method("SoundOffBtn_OnClick", &Settings::SoundOffBtn_OnClick)
        .Method("AimSensiSlider_OnValueChanged", &Settings::AimSensiSlider_OnValueChanged);
}

void Settings::Start() {
    if (ui::Slider* slider = aimSensiSlider.Get()) {
        const engine::Ref<Settings> self(this);
        slider->onRelease.AddListener([self] {
            if (Settings* s = self.Get()) s->StorePendingSensitivity();
        });
    }
    UpdateMusicBtn();
    UpdateSoundBtn();
    InitAimSensiSlider();
}

namespace {
void Switch(const Settings& self, void (AudioManager::*op)(bool), bool on) {
    if (AudioManager* audio = AudioManager::Instance())
        (audio->*op)(on);
    else
        self.world().log.Error(detail::Where(self, kType) +
                               "no AudioManager is active; the switch is not changed");
}
}  // namespace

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

void Settings::AimSensiSlider_OnValueChanged(float value) {
    // Each store is a synced write of the save file: a drag reports every step of the finger.
    if (const ui::Slider* slider = aimSensiSlider.Get(); slider && slider->IsHeld()) {
        pendingSensi = value;
        return;
    }
    pendingSensi.reset();
    StoreSensitivity(value);
}

void Settings::StoreSensitivity(float value) {
    if (state::Prefs* prefs = detail::PrefsFor(*this, kType, "the aim sensitivity"))
        prefs->SetAimSensitivity(value);
}

void Settings::StorePendingSensitivity() {
    if (!pendingSensi) return;
    const float value = *pendingSensi;
    pendingSensi.reset();
    StoreSensitivity(value);
}

void Settings::OnDestroy() { StorePendingSensitivity(); }

void Settings::SetDoneBtnAction(std::function<void()> action) {
    if (!action) return;
    if (ui::Button* b = doneBtn.Get())
        b->onClick.AddListener(std::move(action));
    else
        world().log.Error(detail::Where(*this, kType) + "doneBtn is not set; the panel cannot be closed");
}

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
    if (minSensi > maxSensi)
        world().log.Error(detail::Where(*this, kType) + "minSensi " + std::to_string(minSensi) +
                          " is above maxSensi " + std::to_string(maxSensi) +
                          "; the slider can only show one value");
    if (const state::Prefs* prefs = detail::PrefsFor(*this, kType, "the aim sensitivity"))
        slider->SetValue(prefs->AimSensitivity());
    slider->SetMinValue(minSensi);
    slider->SetMaxValue(maxSensi);
}

}  // namespace menus
