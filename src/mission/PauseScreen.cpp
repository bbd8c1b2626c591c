/*
 * Drives the pause overlay: it fills in the list of controls on waking, answers the overlay's
 * buttons and opens a settings panel above itself. Of the button handlers only resuming sets the
 * time scale back to 1; restart and home hand over to the level loader and leave it alone. One
 * reference holds the settings panel: SettingsBtn_OnClick sets it and CloseSettings clears it,
 * which keeps a second panel from opening over the first.
 */
#include "mission/PauseScreen.h"

#include <algorithm>

#include "menus/common/BackKey.h"
#include "menus/common/ScreenSupport.h"
#include "mission/LevelManager.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "state/LevelLoader.h"

namespace mission {

// The strings are the names by which scene data sets a field or binds a button's handler, so
// renaming one means changing that data too.
void PauseScreen::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PauseScreen>(types, "PauseScreen")
        .Field("objectiveTxt", &PauseScreen::objectiveTxt)
        .Field("bindingActionsTxt", &PauseScreen::bindingActionsTxt)
        .Field("bindingKeysTxt", &PauseScreen::bindingKeysTxt)
        .Field("bindingPadTxt", &PauseScreen::bindingPadTxt)
        .Field("settingsTemplate", &PauseScreen::settingsTemplate)
        .Field("settingsDoneBtn", &PauseScreen::settingsDoneBtn)
        .Method("SetVisibility", &PauseScreen::SetVisibility)
        .Method("ResumeBtn_OnClick", &PauseScreen::ResumeBtn_OnClick)
        .Method("RestartBtn_OnClick", &PauseScreen::RestartBtn_OnClick)
        .Method("HomeBtn_OnClick", &PauseScreen::HomeBtn_OnClick)
        .Method("SettingsBtn_OnClick", &PauseScreen::SettingsBtn_OnClick);
}

void PauseScreen::Awake() {
    std::string actions, keys, pad;
    for (const kit::Binding& b : kit::Bindings()) {
        // Chosen once per binding from the action column, so the three columns break at the same
        // rows. Two bindings give "a\nb" in each column, with no newline at the end.
        const char* sep = actions.empty() ? "" : "\n";
        actions += sep + std::string(b.action);
        keys += sep + std::string(b.keys);
        pad += sep + std::string(b.pad);
    }
    if (ui::Text* t = bindingActionsTxt.Get()) t->text = actions;
    if (ui::Text* t = bindingKeysTxt.Get()) t->text = keys;
    if (ui::Text* t = bindingPadTxt.Get()) t->text = pad;
}

void PauseScreen::Update() {
    // The offer is made anew on each update, and taking it runs the whole resume path, click sound
    // included.
    menus::BackKey::OfferFrom(*this, [this] { ResumeBtn_OnClick(); });
}

void PauseScreen::SetVisibility(bool visible) {
    gameObject().SetActive(visible);
}

void PauseScreen::ResumeBtn_OnClick() {
    menus::PlayBtnSound();
    world().time.SetTimeScale(1.0f);
    SetVisibility(false);
}

void PauseScreen::RestartBtn_OnClick() {
    menus::PlayBtnSound();
    // With no loader the click ends after its sound, and the overlay stays as it is.
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "PauseScreen", "restart"))
        loader->RestartLevel();
}

void PauseScreen::HomeBtn_OnClick() {
    menus::PlayBtnSound();
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "PauseScreen", "home")) loader->GoToMainMenu();
}

void PauseScreen::SettingsBtn_OnClick() {
    menus::PlayBtnSound();
    if (settingsPanel) return;
    const auto* panelTemplate = world().resources.Load<engine::Template>(settingsTemplate);
    if (!panelTemplate) {
        world().log.Error(gameObject().Path() + ": PauseScreen settingsTemplate \"" + settingsTemplate +
                          "\" cannot be loaded; no settings panel opens");
        return;
    }
    engine::GameObject* panel = world().Instantiate(panelTemplate);
    if (!panel) return;  // Instantiate has said why
    settingsPanel = panel;
    // Over the overlay, whatever order the panel's own canvas has.
    const ui::Canvas* own = GetComponent<ui::Canvas>();
    // With the overlay at order 10, a panel canvas at 5 is raised to 11 and one at 20 stays at 20.
    // If either object has no canvas, the order is left as it is.
    if (ui::Canvas* canvas = panel->GetComponent<ui::Canvas>(); canvas && own)
        canvas->sortingOrder = std::max(canvas->sortingOrder, own->sortingOrder + 1);
    const engine::Transform* done = panel->transform().Find(settingsDoneBtn);
    ui::Button* button = done ? done->gameObject().GetComponent<ui::Button>() : nullptr;
    if (!button) {
        world().log.Error(gameObject().Path() + ": the settings panel has no button at \"" + settingsDoneBtn +
                          "\"; it cannot be closed");
        return;
    }
    // The listener holds a reference instead of `this`, so a click that comes after the overlay is
    // gone finds null and does nothing.
    const engine::Ref<PauseScreen> self(this);
    button->onClick.AddListener([self] {
        if (PauseScreen* p = self.Get()) p->CloseSettings();
    });
}

void PauseScreen::CloseSettings() {
    menus::PlayBtnSound();
    if (engine::GameObject* panel = settingsPanel.Get()) world().Destroy(panel);
    // Cleared by hand, so the next tap on the settings button can open a new panel whenever the
    // destruction takes effect.
    settingsPanel.Reset();
    // Sensitivity, invert, field of view and aim assistance apply now, not at the next mission.
    if (LevelManager* manager = world().FindObjectOfType<LevelManager>()) manager->ApplyPlayerSettings();
}

}  // namespace mission
