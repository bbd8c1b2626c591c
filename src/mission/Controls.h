#pragma once
#include "menus/common/TouchLayout.h"
#include "platform/engine/Engine.h"
#include "platform/kit/TouchButtons.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class PlayerCharacter;
}

namespace mission {

/// The on-screen action buttons of a level scene (fire, reload, switch weapon, use) as per-frame
/// input flags. Each button has a held flag, true from pointer-down to pointer-up, and a pressed flag,
/// true from pointer-down to the end of that same frame. The pointer events of the button objects (the
/// direct children of this object, in a fixed order) are bound to the `..._OnPinterDown` and
/// `..._OnPointerUp` methods in the scene data; the engine dispatches them in the Input phase of the
/// frame, before any update, so the kit's input reader sees a press in the frame it happened.
///
/// Deactivating or disabling the object releases every button: a hidden button sends no pointer-up,
/// and a pressed flag whose reset was dropped with the object's sequences would otherwise stay set.
///
/// The USE button (`useBtn`) is shown only while using would do something: after each frame's look it
/// asks the player on "FPS Player" (`kit::PlayerCharacter::WhatUseWouldDo`) while the player is in
/// control (crosshair on, alive); hiding it releases it.
///
/// The buttons take the player's touch layout (size, opacity, left-handed; `menus::TouchLayout`)
/// when the scene starts and again whenever the stored layout changes (the settings opened from the
/// pause screen).
class Controls : public engine::Component, public kit::ITouchButtons {
public:
    bool FireBtnPressed() const override { return fireBtnPressed; }
    bool FireBtnHeld() const override { return fireBtnHeld; }
    bool ReloadBtnPressed() const override { return reloadBtnPressed; }
    bool ReloadBtnHeld() const { return reloadBtnHeld; }
    bool SwitchBtnPressed() const override { return switchBtnPressed; }
    bool SwitchBtnHeld() const { return switchBtnHeld; }
    bool UseBtnPressed() const override { return useBtnPressed; }
    bool UseBtnHeld() const { return useBtnHeld; }
    /// The USE button is offered this frame.
    bool UseAvailable() const { return useAvailable; }
    /// The touch layout the buttons have now.
    const menus::TouchLayout& Layout() const { return layout.Applied(); }

    /// The USE button, hidden while there is nothing to use; optional.
    engine::Ref<engine::GameObject> useBtn;

    /// Pointer down on a button: pressed and held set, pressed cleared again at the end of this frame.
    /// Ignored while the object is inactive or the component disabled (nothing could clear the flag).
    void FireBtn_OnPinterDown();
    /// Pointer up: the held flag is cleared; a pressed flag still set in this frame stays set.
    void FireBtn_OnPointerUp();
    void ReloadBtn_OnPinterDown();
    void ReloadBtn_OnPointerUp();
    void SwitchBtn_OnPinterDown();
    void SwitchBtn_OnPointerUp();
    void UseBtn_OnPinterDown();
    void UseBtn_OnPointerUp();

    /// The pointer methods as reported to the world's input tap (`code` of a Touch input, with
    /// this object's path) when something other than the widgets' event dispatch calls them.
    enum class TapCode { FireDown = 0, FireUp, ReloadDown, ReloadUp, SwitchDown, SwitchUp, UseDown, UseUp };
    /// Calls the pointer method of `code` (a replay).
    void Press(TapCode code);

    /// Shows (`enable` true) or hides child number `btnNumber` (one-based) of this object. A number
    /// outside 1 to the number of children changes nothing and writes one error line.
    void EnableButton(int btnNumber, bool enable);

    /// Registers "Controls" with the field useBtn and its eight pointer methods as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    enum class Button { Fire, Reload, Switch, Use };

    void PointerDown(Button b);
    void Tap(TapCode code);
    bool& PressedFlag(Button b);
    bool& HeldFlag(Button b);
    engine::Co ResetPressedCo(Button b);
    void OfferUse(bool offer);

    bool fireBtnPressed = false;
    bool fireBtnHeld = false;
    bool reloadBtnPressed = false;
    bool reloadBtnHeld = false;
    bool switchBtnPressed = false;
    bool switchBtnHeld = false;
    bool useBtnPressed = false;
    bool useBtnHeld = false;
    bool useAvailable = false;
    engine::Ref<kit::PlayerCharacter> player;
    menus::TouchLayoutTarget layout;
};

}  // namespace mission
