#pragma once
#include "platform/engine/Engine.h"
#include "platform/kit/TouchButtons.h"

namespace engine {
class TypeRegistry;
}

namespace mission {

/// The three on-screen action buttons of a level scene (fire, reload, switch weapon) as per-frame
/// input flags. Each button has a held flag, true from pointer-down to pointer-up, and a pressed flag,
/// true from pointer-down to the end of that same frame. The pointer events of the button objects (the
/// direct children of this object, in a fixed order) are bound to the `..._OnPinterDown` and
/// `..._OnPointerUp` methods in the scene data; the engine dispatches them in the Input phase of the
/// frame, before any update, so the kit's input reader sees a press in the frame it happened.
///
/// Deactivating or disabling the object releases every button: a hidden button sends no pointer-up,
/// and a pressed flag whose reset was dropped with the object's sequences would otherwise stay set.
class Controls : public engine::Component, public kit::ITouchButtons {
public:
    bool FireBtnPressed() const override { return fireBtnPressed; }
    bool FireBtnHeld() const override { return fireBtnHeld; }
    bool ReloadBtnPressed() const override { return reloadBtnPressed; }
    bool ReloadBtnHeld() const { return reloadBtnHeld; }
    bool SwitchBtnPressed() const override { return switchBtnPressed; }
    bool SwitchBtnHeld() const { return switchBtnHeld; }

    /// Pointer down on a button: pressed and held set, pressed cleared again at the end of this frame.
    /// Ignored while the object is inactive or the component disabled (nothing could clear the flag).
    void FireBtn_OnPinterDown();
    /// Pointer up: the held flag is cleared; a pressed flag still set in this frame stays set.
    void FireBtn_OnPointerUp();
    void ReloadBtn_OnPinterDown();
    void ReloadBtn_OnPointerUp();
    void SwitchBtn_OnPinterDown();
    void SwitchBtn_OnPointerUp();

    /// The six pointer methods as reported to the world's input tap (`code` of a Touch input, with
    /// this object's path) when something other than the widgets' event dispatch calls them.
    enum class TapCode { FireDown = 0, FireUp, ReloadDown, ReloadUp, SwitchDown, SwitchUp };
    /// Calls the pointer method of `code` (a replay).
    void Press(TapCode code);

    /// Shows (`enable` true) or hides child number `btnNumber` (one-based) of this object. A number
    /// outside 1 to the number of children changes nothing and writes one error line.
    void EnableButton(int btnNumber, bool enable);

    /// Registers "Controls" with its six pointer methods as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void OnDisable() override;

private:
    enum class Button { Fire, Reload, Switch };

    void PointerDown(Button b);
    void Tap(TapCode code);
    bool& PressedFlag(Button b);
    engine::Co ResetFireBtnCo();
    engine::Co ResetReloadBtnCo();
    engine::Co ResetSwitchBtnCo();

    bool fireBtnPressed = false;
    bool fireBtnHeld = false;
    bool reloadBtnPressed = false;
    bool reloadBtnHeld = false;
    bool switchBtnPressed = false;
    bool switchBtnHeld = false;
};

}  // namespace mission
