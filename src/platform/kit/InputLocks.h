#pragma once
#include <span>

#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class ITouchButtons;

/// One action of the player's input as the pause screen lists it: the game key the reading below
/// takes it from (Unknown for the look and the moves, which have several), the keyboard and mouse
/// names, and the game-pad control the window maps onto that key.
struct Binding {
    const char* action;
    engine::Key key;
    const char* keys;
    const char* pad;
};

/// Every action, in the order the pause screen lists them.
std::span<const Binding> Bindings();

/// Where a look delta came from. Aim assistance treats them apart (see `LookController`); a script
/// (the autopilot, a test, the arrow keys) is never assisted. The numbers are kept in recordings.
enum class LookSource { Script = 0, Mouse = 1, Touch = 2, Pad = 3 };
inline constexpr int kLookSources = 4;

/// The player's input of this frame, and the locks that keep parts of it from the player.
///
/// Once per frame, in its update (which runs before the other player components and the game's), it
/// reads the scene's touch action buttons (`ITouchButtons`, found when it starts), the keyboard and the
/// look delta fed by the window or the autopilot, into the input fields below:
/// - while fire is not locked: `fireHold` and `firePress` from the fire button (or the F key);
/// - always: `reloadPress`, `nextWeaponPress` and `usePress` from the reload, switch and use buttons
///   (or R, Q and E);
/// - while movement is not locked: `moveForward` and `moveSideways` from W/S and D/A;
/// - while look is not locked: `lookX`, `lookY` from the fed delta and the arrow keys; while locked
///   they are 0 and the fed delta is thrown away.
/// The reading never writes `sprintHold`; the scripted walk and the window own it. While game time
/// stands still (time scale 0: paused, or a message up) the button inputs (fire, reload, next weapon,
/// jump, use) read released, whatever the keys and buttons hold.
///
/// While the component is off (disabled, or its object inactive) nothing is read at all. Switching it
/// off releases every button input and the look delta (and the move values unless movement is
/// locked, when the scripted walk owns them), so the player keeps no input from before; a look delta
/// fed while it was off is dropped when it comes back on.
///
/// Locking look zeroes the look delta, locking movement zeroes both move values, locking fire clears
/// both fire inputs; unlocking only clears the lock.
class InputLocks : public engine::Component {
public:
    // ---- input of this frame ----
    /// Forward (+1) to backward (-1) walking input. Under the movement lock the scripted walk writes it
    /// and the player mover still moves by it.
    float moveForward = 0.0f;
    /// Right (+1) to left (-1) strafing input.
    float moveSideways = 0.0f;
    /// Run while moving forward. Never written by the reading.
    bool sprintHold = false;
    /// The sprint key (left shift) of a desktop player; kept apart from `sprintHold`.
    bool sprintKey = false;
    bool fireHold = false;
    bool firePress = false;
    bool reloadPress = false;
    bool nextWeaponPress = false;
    /// Aim down the sights (Z held).
    bool zoomHold = false;
    /// Jump went down this frame (space).
    bool jumpPress = false;
    /// The use button (touch USE or key E) went down this frame: speak to the friendly soldier in
    /// view, or send the followers to the surface looked at.
    bool usePress = false;
    /// Look delta of this frame in look units (the look controller turns it into degrees with its
    /// sensitivity): +x turns right, +y looks up.
    float lookX = 0.0f;
    float lookY = 0.0f;
    /// This frame's look delta by source (index: `LookSource`); the arrow keys count as Script. Sums
    /// to (lookX, lookY); all zero while look is locked.
    math::Vector2 lookBySource[kLookSources] = {};

    // ---- feeding ----
    /// Look delta gathered since the last reading (mouse or touch drag from the window, the
    /// autopilot). The reading takes it and empties it.
    math::Vector2 lookDeltaFeed{0.0f, 0.0f};
    /// Look units per second that a held arrow key gives.
    float keyLookRate = 120.0f;
    /// Read the keyboard besides the touch buttons.
    bool readKeyboard = true;

    /// Adds a look delta from `source` for the next reading; non-finite values are dropped. Reported
    /// to the world's input tap as a Look input with this object's path and the source as its code.
    void FeedLook(float dx, float dy, LookSource source = LookSource::Script);

    // ---- locks ----
    bool IsLookLocked() const { return lookLocked; }
    bool IsMoveLocked() const { return moveLocked; }
    bool IsFireLocked() const { return fireLocked; }
    void LockLook();
    void UnlockLook() { lookLocked = false; }
    void LockMove();
    void UnlockMove() { moveLocked = false; }
    void LockFire();
    void UnlockFire() { fireLocked = false; }

    /// The touch buttons read each frame, or null when the scene has none.
    ITouchButtons* TouchButtons() const;
    /// Looks for the scene's touch buttons again (done once when the component starts).
    void FindTouchButtons();

    int ExecutionOrder() const override { return -450; }

    /// Registers "InputLocks".
    static void Register(engine::TypeRegistry& types);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool lookLocked = false;
    bool moveLocked = false;
    bool fireLocked = false;
    engine::Ref<engine::Component> touch;
    math::Vector2 feedBySource[kLookSources] = {};
    void ClearLook();
};

}  // namespace kit
