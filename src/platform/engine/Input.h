#pragma once
#include <array>
#include <string>

#include "platform/engine/InputTap.h"

namespace engine {

/// Keys the game reads. The desktop front end maps its keyboard to these; tests press them directly.
enum class Key {
    Unknown = 0,
    Escape,  // also the phone's back key
    Space,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    LeftShift,
    LeftControl,
    Count
};

/// Keyboard state fed by the frame. Back ends call `Press`/`Release` between frames; the world
/// applies them at the start of the next frame, so a key pressed and released between two frames
/// still reads as went-down for one frame.
class Input {
public:
    /// Queues a key going down (back ends, tests). Reported to `tap` as a queued key input (code: the
    /// key's number, id 1 down, 0 up).
    void Press(Key k);
    /// Queues a key going up.
    void Release(Key k);

    /// True while the key is held.
    bool GetKey(Key k) const { return !blocked && held[Index(k)]; }
    /// True during the one frame in which the key went down.
    bool GetKeyDown(Key k) const { return !blocked && down[Index(k)]; }
    /// True during the one frame in which the key went up.
    bool GetKeyUp(Key k) const { return !blocked && up[Index(k)]; }

    /// While blocked (something of the platform covers the screen, such as a full-screen advert)
    /// the game reads every key as up; the keys are still tracked, and `GetKeyDownRaw` sees them.
    void SetBlocked(bool on) { blocked = on; }
    bool IsBlocked() const { return blocked; }
    bool GetKeyDownRaw(Key k) const { return down[Index(k)]; }

    /// Applies the queued changes for a new frame. Called by the world at step 2 of the frame.
    void BeginFrame();

    /// The key for a name such as "Escape", "F1", "A" or "3"; Unknown when there is none.
    static Key FromName(const std::string& name);
    /// The name `FromName` reads ("Unknown" for none).
    static const char* NameOf(Key k);

    /// Where every input entry point of the world (this keyboard queue, the pointer queue, the look
    /// feed, the touch buttons) reports what it receives, for recording a run.
    InputTap tap;

private:
    static std::size_t Index(Key k) { return std::size_t(k); }
    static constexpr std::size_t kCount = std::size_t(Key::Count);
    std::array<bool, kCount> held{}, down{}, up{};
    std::array<bool, kCount> queuedDown{}, queuedUp{}, queuedHeld{}, queuedTouched{};
    bool blocked = false;
};

}  // namespace engine
