/*
 * Turns pointer events on the action buttons into flags that the input reader polls. Each pointer
 * method first reports itself through Tap and then changes its flags, and Press feeds replayed
 * codes into the same methods, so live and replayed input take one path. PointerDown sets both
 * flags of a button and starts a coroutine that ends the pressed one. LateUpdate keeps the layout
 * and the USE button up to date, and OnDisable clears what the coroutines may no longer reach.
 */
#include "mission/Controls.h"

#include <string>

#include "platform/engine/Reflect.h"
#include "platform/kit/PlayerCharacter.h"

namespace mission {

// Scene data binds to these names as text, so the spelling "OnPinterDown" has to stay as it is.
void Controls::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<Controls>(types, "Controls")
        .Field("useBtn", &Controls::useBtn)
        .Method("FireBtn_OnPinterDown", &Controls::FireBtn_OnPinterDown)
        .Method("FireBtn_OnPointerUp", &Controls::FireBtn_OnPointerUp)
        .Method("ReloadBtn_OnPinterDown", &Controls::ReloadBtn_OnPinterDown)
        .Method("ReloadBtn_OnPointerUp", &Controls::ReloadBtn_OnPointerUp)
        .Method("SwitchBtn_OnPinterDown", &Controls::SwitchBtn_OnPinterDown)
        .Method("SwitchBtn_OnPointerUp", &Controls::SwitchBtn_OnPointerUp)
        .Method("UseBtn_OnPinterDown", &Controls::UseBtn_OnPinterDown)
        .Method("UseBtn_OnPointerUp", &Controls::UseBtn_OnPointerUp);
}

void Controls::FireBtn_OnPinterDown() {
    // The report comes before PointerDown, so a press that PointerDown ignores is still reported.
    Tap(TapCode::FireDown);
    PointerDown(Button::Fire);
}
void Controls::FireBtn_OnPointerUp() {
    Tap(TapCode::FireUp);
    // The pressed flag is left to ResetPressedCo; clearing it here would lose a tap whose down and
    // up fall in the same frame.
    fireBtnHeld = false;
}
void Controls::ReloadBtn_OnPinterDown() {
    Tap(TapCode::ReloadDown);
    PointerDown(Button::Reload);
}
void Controls::ReloadBtn_OnPointerUp() {
    Tap(TapCode::ReloadUp);
    reloadBtnHeld = false;
}
void Controls::SwitchBtn_OnPinterDown() {
    Tap(TapCode::SwitchDown);
    PointerDown(Button::Switch);
}
void Controls::SwitchBtn_OnPointerUp() {
    Tap(TapCode::SwitchUp);
    switchBtnHeld = false;
}

void Controls::UseBtn_OnPinterDown() {
    Tap(TapCode::UseDown);
    // A finger that lands as the button goes away finds nothing to use.
    if (useAvailable) PointerDown(Button::Use);
}
void Controls::UseBtn_OnPointerUp() {
    Tap(TapCode::UseUp);
    useBtnHeld = false;
}

void Controls::Tap(TapCode code) {
    engine::InputTap& tap = world().input.tap;
    // The object path is built only while someone is listening.
    if (tap.IsReporting())
        tap.Report(
            {engine::TappedInput::Source::Touch, int(code), 0, 0.0f, 0.0f, gameObject().Path(), false});
}

// Going through the pointer methods keeps their checks, so a replayed UseDown is ignored while USE
// is not offered.
void Controls::Press(TapCode code) {
    switch (code) {
        case TapCode::FireDown:
            FireBtn_OnPinterDown();
            break;
        case TapCode::FireUp:
            FireBtn_OnPointerUp();
            break;
        case TapCode::ReloadDown:
            ReloadBtn_OnPinterDown();
            break;
        case TapCode::ReloadUp:
            ReloadBtn_OnPointerUp();
            break;
        case TapCode::SwitchDown:
            SwitchBtn_OnPinterDown();
            break;
        case TapCode::SwitchUp:
            SwitchBtn_OnPointerUp();
            break;
        case TapCode::UseDown:
            UseBtn_OnPinterDown();
            break;
        case TapCode::UseUp:
            UseBtn_OnPointerUp();
            break;
    }
}

bool& Controls::PressedFlag(Button b) {
    switch (b) {
        case Button::Fire:
            return fireBtnPressed;
        case Button::Reload:
            return reloadBtnPressed;
        case Button::Switch:
            return switchBtnPressed;
        case Button::Use:
            break;
    }
    // Use is returned after the switch, so the function has a reference to return on every path.
    return useBtnPressed;
}

bool& Controls::HeldFlag(Button b) {
    switch (b) {
        case Button::Fire:
            return fireBtnHeld;
        case Button::Reload:
            return reloadBtnHeld;
        case Button::Switch:
            return switchBtnHeld;
        case Button::Use:
            break;
    }
    return useBtnHeld;
}

void Controls::PointerDown(Button b) {
    // The reset sequence cannot run on an inactive object; a flag set without it would stick.
    if (!IsActiveAndEnabled()) return;
    PressedFlag(b) = true;
    HeldFlag(b) = true;
    // Two presses of one button in a frame start two coroutines; both clear the same flag, so the
    // second does no harm.
    StartCoroutine(ResetPressedCo(b));
}

// End of frame rather than game time, so a press is cleared while the game is paused too.
engine::Co Controls::ResetPressedCo(Button b) {
    co_await engine::EndOfFrame();
    PressedFlag(b) = false;
}

void Controls::Awake() {
    if (engine::GameObject* go = world().Find("FPS Player"))
        player = go->GetComponent<kit::PlayerCharacter>();
    // Keeps the button hidden until the first LateUpdate has asked the player.
    OfferUse(false);
    // Captured here so that it is done before Start applies the stored layout for the first time.
    layout.Capture(transform());
}

void Controls::Start() {
    layout.Apply(menus::TouchLayout::Stored());
}

void Controls::LateUpdate() {
    // The stored layout is compared each frame but applied only when it differs from the one in
    // use.
    if (const menus::TouchLayout stored = menus::TouchLayout::Stored(); !(stored == layout.Applied()))
        layout.Apply(stored);
    const kit::PlayerCharacter* pc = player.Get();
    // Without a player the button is not offered, and WhatUseWouldDo is asked only once the
    // cheaper checks have passed.
    OfferUse(pc && pc->crosshairEnabled && !pc->IsDead() &&
             pc->WhatUseWouldDo() != kit::PlayerCharacter::UseTarget::None);
}

void Controls::OfferUse(bool offer) {
    useAvailable = offer;
    // A hidden button gets no pointer-up, so its held flag is dropped here. A pressed flag set in
    // this frame still runs out through ResetPressedCo.
    if (!offer) useBtnHeld = false;
    // SetActive is called only on a change, since LateUpdate comes through here each frame.
    if (engine::GameObject* btn = useBtn.Get(); btn && btn->ActiveSelf() != offer) btn->SetActive(offer);
}

void Controls::EnableButton(int btnNumber, bool enable) {
    engine::Transform& self = transform();
    // Button numbers start at 1 and child indexes at 0, so button 3 is child 2. Numbers below 1
    // never reach GetChild.
    engine::Transform* child = btnNumber >= 1 ? self.GetChild(btnNumber - 1) : nullptr;
    if (!child) {
        world().log.Error(gameObject().Path() + ": EnableButton(" + std::to_string(btnNumber) +
                          ") has no such button; it has " + std::to_string(self.ChildCount()) + " children");
        return;
    }
    child->gameObject().SetActive(enable);
}

// `useAvailable` is not touched, as the next LateUpdate works it out again.
void Controls::OnDisable() {
    fireBtnPressed = fireBtnHeld = false;
    reloadBtnPressed = reloadBtnHeld = false;
    switchBtnPressed = switchBtnHeld = false;
    useBtnPressed = useBtnHeld = false;
}

}  // namespace mission
