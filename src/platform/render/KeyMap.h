#pragma once
#include "platform/engine/Input.h"

namespace render {

/// The game key for a keyboard key, by its SDL scancode (the key's place on the keyboard, so W, A,
/// S and D stay where they are on any layout). Both shift keys give LeftShift and both control keys
/// LeftControl; the keypad's Enter is Enter and a phone's back key is Escape. Unknown for keys the
/// game does not read.
engine::Key KeyForScancode(int scancode);

}  // namespace render
