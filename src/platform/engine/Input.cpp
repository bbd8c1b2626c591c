#include "platform/engine/Input.h"

namespace engine {

void Input::Press(Key k) {
    queuedDown[Index(k)] = true;
    queuedHeld[Index(k)] = true;
    queuedTouched[Index(k)] = true;
}

void Input::Release(Key k) {
    queuedUp[Index(k)] = true;
    queuedHeld[Index(k)] = false;
    queuedTouched[Index(k)] = true;
}

void Input::BeginFrame() {
    for (std::size_t i = 0; i < kCount; ++i) {
        down[i] = queuedDown[i] && !held[i];
        up[i] = queuedUp[i] && (held[i] || down[i]);
        if (queuedTouched[i]) held[i] = queuedHeld[i];
        queuedDown[i] = queuedUp[i] = queuedTouched[i] = false;
    }
}

Key Input::FromName(const std::string& name) {
    static const char* const names[] = {
        "Unknown", "Escape", "Space", "Enter", "Tab", "Backspace", "Up", "Down", "Left", "Right",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
        "F1", "F2", "F3", "F4", "LeftShift", "LeftControl"};
    static_assert(sizeof(names) / sizeof(names[0]) == kCount);
    for (std::size_t i = 1; i < kCount; ++i)
        if (name == names[i]) return Key(i);
    return Key::Unknown;
}

}  // namespace engine
