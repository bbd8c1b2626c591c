#include "mission/PauseScreen.h"

#include "menus/common/ScreenSupport.h"
#include "platform/engine/Reflect.h"
#include "state/LevelLoader.h"

namespace mission {

namespace {}  // namespace

void PauseScreen::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PauseScreen>(types, "PauseScreen")
        .Field("objectiveTxt", &PauseScreen::objectiveTxt)
        .Method("SetVisibility", &PauseScreen::SetVisibility)
        .Method("ResumeBtn_OnClick", &PauseScreen::ResumeBtn_OnClick)
        .Method("RestartBtn_OnClick", &PauseScreen::RestartBtn_OnClick)
        .Method("HomeBtn_OnClick", &PauseScreen::HomeBtn_OnClick);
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
