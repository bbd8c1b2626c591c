/*
 * Translates SDL key and controller button numbers into the game's keys through two lookups that
 * hold no state. Several inputs may give the same key, and a number with no counterpart gives
 * Unknown, which InputMapper::SetHeld drops. Callers can therefore pass a number without checking
 * it first.
 */
#include "platform/render/KeyMap.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

namespace render {

engine::Key KeyForScancode(int scancode) {
    using engine::Key;
    // Letters are mapped by offset, so engine::Key must list A to Z in order and without gaps, as
    // SDL does: D is 3 past A in both.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return Key(int(Key::A) + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return Key(int(Key::Num1) + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
        // SDL places 0 after 9, so it falls outside the range handled above.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_F1:
            return Key::F1;
        case SDL_SCANCODE_F2:
            return Key::F2;
        case SDL_SCANCODE_F3:
            return Key::F3;
        case SDL_SCANCODE_F4:
            return Key::F4;
        // The two keys have different scancodes and so count as separate holders in InputMapper:
        // LeftShift stays down until both are up.
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return Key::LeftControl;
        default:
            return Key::Unknown;
    }
}

engine::Key KeyForControllerButton(int button) {
    using engine::Key;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Space;
        case SDL_CONTROLLER_BUTTON_X:
            return Key::R;
        case SDL_CONTROLLER_BUTTON_Y:
            return Key::Q;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
            return Key::Escape;
        // InputMapper::Poll gives the right trigger this same key, and the left trigger the key of
        // the left shoulder, so a change here has to be made there too.
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Key::F;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Key::Z;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return Key::LeftShift;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return Key::E;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        default:
            return Key::Unknown;
    }
}

}  // namespace render
