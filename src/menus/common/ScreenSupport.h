#pragma once
// What every screen's button handlers share: the click sound and the managers they reach, each found
// with one clear line when the scene lacks it.
#include <string>

#include "platform/engine/Engine.h"

namespace state {
class LevelLoader;
class Prefs;
}  // namespace state

namespace menus {

/// "<Type> on <object path>: ", the start of every message a screen writes.
std::string Where(const engine::Component& c, const char* type);

/// Plays the interface click through the audio manager; silent when there is none.
void PlayBtnSound();

/// The managers, or nullptr with one error line naming `who` and `what` needed them.
state::Prefs* PrefsFor(const engine::Component& who, const char* type, const std::string& what);
state::LevelLoader* LoaderFor(const engine::Component& who, const char* type, const std::string& what);

}  // namespace menus
