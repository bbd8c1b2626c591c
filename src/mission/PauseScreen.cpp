#include "mission/PauseScreen.h"

#include "menus/common/AudioManager.h"
#include "platform/engine/Reflect.h"
#include "state/LevelLoader.h"

namespace mission {

namespace {

void PlayBtnSound() {
    if (menus::AudioManager* audio = menus::AudioManager::Instance()) audio->PlayBtnSound();
}

/// The level loader, or nullptr with an error line naming the button that needed it.
state::LevelLoader* Loader(const engine::Component& from, const char* button) {
    state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader)
        from.world().log.Error(std::string("PauseScreen on ") + from.gameObject().Path() + ": " + button +
                               " found no LevelLoader; the managers are missing from this scene");
    return loader;
}

}  // namespace

void PauseScreen::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PauseScreen>(types, "PauseScreen")
        .Field("objectiveTxt", &PauseScreen::objectiveTxt)
        .Method("SetVisibility", &PauseScreen::SetVisibility)
        .Method("ResumeBtn_OnClick", &PauseScreen::ResumeBtn_OnClick)
        .Method("RestartBtn_OnClick", &PauseScreen::RestartBtn_OnClick)
        .Method("HomeBtn_OnClick", &PauseScreen::HomeBtn_OnClick);
}

void PauseScreen::SetVisibility(bool visible) { gameObject().SetActive(visible); }

void PauseScreen::ResumeBtn_OnClick() {
    PlayBtnSound();
    world().time.SetTimeScale(1.0f);
    SetVisibility(false);
}

void PauseScreen::RestartBtn_OnClick() {
    PlayBtnSound();
    if (state::LevelLoader* loader = Loader(*this, "restart")) loader->RestartLevel();
}

void PauseScreen::HomeBtn_OnClick() {
    PlayBtnSound();
    if (state::LevelLoader* loader = Loader(*this, "home")) loader->GoToMainMenu();
}

}  // namespace mission
