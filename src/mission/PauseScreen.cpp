#include "mission/PauseScreen.h"

#include "menus/common/BackKey.h"
#include "menus/common/ScreenSupport.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"
#include "state/LevelLoader.h"

namespace mission {

void PauseScreen::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PauseScreen>(types, "PauseScreen")
        .Field("objectiveTxt", &PauseScreen::objectiveTxt)
        .Field("bindingActionsTxt", &PauseScreen::bindingActionsTxt)
        .Field("bindingKeysTxt", &PauseScreen::bindingKeysTxt)
        .Field("bindingPadTxt", &PauseScreen::bindingPadTxt)
        .Method("SetVisibility", &PauseScreen::SetVisibility)
        .Method("ResumeBtn_OnClick", &PauseScreen::ResumeBtn_OnClick)
        .Method("RestartBtn_OnClick", &PauseScreen::RestartBtn_OnClick)
        .Method("HomeBtn_OnClick", &PauseScreen::HomeBtn_OnClick);
}

void PauseScreen::Awake() {
    std::string actions, keys, pad;
    for (const kit::Binding& b : kit::Bindings()) {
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
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "PauseScreen", "restart"))
        loader->RestartLevel();
}

void PauseScreen::HomeBtn_OnClick() {
    menus::PlayBtnSound();
    if (state::LevelLoader* loader = menus::LoaderFor(*this, "PauseScreen", "home")) loader->GoToMainMenu();
}

}  // namespace mission
