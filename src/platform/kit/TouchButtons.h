#pragma once
// The on-screen action buttons as the player's input reader sees them.

namespace kit {

/// Implemented by the scene's touch action buttons (one per level scene). `InputLocks` finds the
/// implementer among the scene's components when it starts and reads it once per frame in its own
/// update, so the implementer's pointer events must be handled earlier in the frame (the engine's
/// Input phase). A pressed flag is true only in the frame in which the finger went down; a held flag
/// while it stays down.
class ITouchButtons {
public:
    virtual ~ITouchButtons() = default;
    virtual bool FireBtnHeld() const = 0;
    virtual bool FireBtnPressed() const = 0;
    virtual bool ReloadBtnPressed() const = 0;
    virtual bool SwitchBtnPressed() const = 0;
    /// The USE button went down (the same orders as the use key); scenes without one never press it.
    virtual bool UseBtnPressed() const { return false; }
};

}  // namespace kit
