#include "menus/common/ScreenSupport.h"

#include "menus/common/AudioManager.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace menus {

std::string Where(const engine::Component& c, const char* type) {
    return std::string(type) + " on " + c.gameObject().Path() + ": ";
}

void PlayBtnSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayBtnSound();
}

state::Prefs* PrefsFor(const engine::Component& who, const char* type, const std::string& what) {
    state::Prefs* prefs = state::Prefs::Instance();
    if (!prefs)
        who.world().log.Error(Where(who, type) + what + " found no Prefs; the managers are missing from this scene");
    return prefs;
}

state::LevelLoader* LoaderFor(const engine::Component& who, const char* type, const std::string& what) {
    state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader)
        who.world().log.Error(Where(who, type) + what +
                              " found no LevelLoader; the managers are missing from this scene");
    return loader;
}

}  // namespace menus
