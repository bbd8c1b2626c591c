/*
 * Collects key presses and releases as they arrive and turns them into one steady state per frame,
 * and maps keys to names and back. Events only set queued flags; `BeginFrame` folds these into
 * what the game reads.
 */
#include "platform/engine/Input.h"

namespace engine {

void Input::Press(Key k) {
    tap.Report({TappedInput::Source::Key, int(k), 1, 0.0f, 0.0f, {}, true});
    queuedDown[Index(k)] = true;
    queuedHeld[Index(k)] = true;
    queuedTouched[Index(k)] = true;
}

void Input::Release(Key k) {
    tap.Report({TappedInput::Source::Key, int(k), 0, 0.0f, 0.0f, {}, true});
    queuedUp[Index(k)] = true;
    queuedHeld[Index(k)] = false;
    queuedTouched[Index(k)] = true;
}

void Input::BeginFrame() {
    for (std::size_t i = 0; i < kCount; ++i) {
        down[i] = queuedDown[i] && !held[i];
        // Both edges are worked out from the previous frame's `held`, so they must come before its
        // update. Press then release on an idle key gives down and up together with `held` false;
        // release then press on a held key gives up only.
        up[i] = queuedUp[i] && (held[i] || down[i]);
        if (queuedTouched[i]) held[i] = queuedHeld[i];
        queuedDown[i] = queuedUp[i] = queuedTouched[i] = false;
    }
}

namespace {
const char* const kKeyNames[] = {
    "Unknown", "Escape", "Space", "Enter", "Tab", "Backspace", "Up",         "Down", "Left",
    "Right",   "A",      "B",     "C",     "D",   "E",         "F",          "G",    "H",
    "I",       "J",      "K",     "L",     "M",   "N",         "O",          "P",    "Q",
    "R",       "S",      "T",     "U",     "V",   "W",         "X",          "Y",    "Z",
    "0",       "1",      "2",     "3",     "4",   "5",         "6",          "7",    "8",
    "9",       "F1",     "F2",    "F3",    "F4",  "LeftShift", "LeftControl"};
// Checks the count only; the names must also follow the order of `Key`.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == std::size_t(Key::Count));
}  // namespace

Key Input::FromName(const std::string& name) {
    for (std::size_t i = 1; i < kCount; ++i)
        if (name == kKeyNames[i]) return Key(i);
    return Key::Unknown;
}

const char* Input::NameOf(Key k) {
    const std::size_t i = Index(k);
    return i < kCount ? kKeyNames[i] : kKeyNames[0];
}

}  // namespace engine
