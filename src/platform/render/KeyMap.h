#pragma once
#include "platform/engine/Input.h"

namespace render {

/// The game key for a keyboard key, by its SDL scancode (the key's place on the keyboard, so W, A,
/// S and D stay where they are on any layout). Both shift keys give LeftShift and both control keys
/// LeftControl; the keypad's Enter is Enter and a phone's back key is Escape. Unknown for keys the
/// game does not read.
engine::Key KeyForScancode(int scancode);

/// The game key a game controller's button holds, by its SDL button number: A Space, X R, Y Q, B,
/// Back and Start Escape, the shoulders F (right) and Z (left), the stick presses LeftShift (left) and
/// E (right), the pad the arrow keys. Unknown for any other button.
engine::Key KeyForControllerButton(int button);

}  // namespace render
