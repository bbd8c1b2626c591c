#pragma once
// Small pieces shared by the menu screens: the click sound, the managers they reach, fresh popups and
// widget helpers. Internal to the menus module.
#include <string>

#include "menus/common/ScreenSupport.h"
#include "platform/engine/Engine.h"
#include "platform/math/Math.h"

namespace device {
class Device;
}
namespace state {
class LevelLoader;
class Prefs;
}  // namespace state
namespace ui {
class RectTransform;
}

namespace menus {

class PopupHandler;

namespace detail {

using menus::LoaderFor;
using menus::PlayBtnSound;
using menus::PrefsFor;
using menus::Where;

/// The device, or nullptr with one error line naming `who` and `what` needed it.
device::Device* DeviceFor(const engine::Component& who, const char* type, const std::string& what);

/// A fresh popup built from `tpl` at the root of the running scene, or nullptr with an error line
/// (no template, a copy that cannot be built, no PopupHandler on its root).
PopupHandler* NewPopup(const engine::Component& who, const char* type, const engine::Template* tpl,
                       const std::string& what);

/// Shows or hides a widget's object; an empty reference is skipped.
void SetShown(engine::Component* widget, bool shown);

/// Gives a rectangle the size `size` whatever its anchors: only `sizeDelta` changes.
void SetSize(ui::RectTransform& rt, const math::Vector2& size);

/// `cash` + `add`, held at the limits of a 32-bit whole number instead of wrapping round.
int AddCoins(int cash, int add);

}  // namespace detail
}  // namespace menus
