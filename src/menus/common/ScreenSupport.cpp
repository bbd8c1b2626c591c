/*
 * Gives screens their click sound and managers through plain calls that cope with a scene lacking
 * them. The sound is simply skipped, while a manager lookup logs a line begun by `Where` and
 * returns null, which the caller must test.
 */
#include "menus/common/ScreenSupport.h"

#include "menus/common/AudioManager.h"
#include "platform/engine/Singleton.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace menus {

std::string Where(const engine::Component& c, const char* type) {
    return std::string(type) + " on " + c.gameObject().Path() + ": ";
}

void PlayBtnSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayBtnSound();
}

// `what` is the subject of the logged sentence: "Buy" gives "... Buy found no Prefs; ...".
state::Prefs* PrefsFor(const engine::Component& who, const char* type, const std::string& what) {
    return engine::InstanceOrLog<state::Prefs>(
        who.world(), Where(who, type) + what + " found no Prefs; the managers are missing from this scene");
}

state::LevelLoader* LoaderFor(const engine::Component& who, const char* type, const std::string& what) {
    return engine::InstanceOrLog<state::LevelLoader>(
        who.world(),
        Where(who, type) + what + " found no LevelLoader; the managers are missing from this scene");
}

}  // namespace menus
