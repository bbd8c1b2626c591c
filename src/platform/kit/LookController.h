#pragma once
#include "platform/engine/Engine.h"
#include "platform/kit/NpcBrain.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class InputLocks;

/// How much the view helps the player aim: Off, Low (the look slows while the view's centre is on an
/// enemy) or High (it also turns gently towards an enemy's body near the centre while he looks).
enum class AimAssist { Off = 0, Low = 1, High = 2 };

/// Turns the look pivot (the main camera's parent) from the player's look input: yaw about the world
/// up, pitch about the view's right, no roll. Each frame the look delta of `InputLocks` times the
/// sensitivity in use moves the wanted angles; with smoothing on the pivot eases towards them, with
/// smoothing off it is set from them directly. Angles are degrees; `yaw` is not wrapped, so a turn
/// by script can count whole turns.
///
/// Aim assistance (`aimAssist`) works only on the look input of the touch screen and the pad, and of
/// the mouse when `aimAssistMouse` is on; scripted input (the autopilot) is never assisted. It only
/// ever changes how far the player's own input turns the view this frame: it never fires, never
/// turns the view while he gives no assisted input, and the pull turns by at most `assistPullRate`
/// degrees a second, so it never snaps. The enemies are the living hostile NPCs of the scene's
/// `NpcRoster`, each a vertical capsule round its body, seen from the view with nothing in between.
///
/// Nothing turns while the time scale is 0.
class LookController : public engine::Component {
public:
    /// Degrees per look unit on a touch screen; set by the mission from the stored aim sensitivity,
    /// in use after `ReinitSensitivity`.
    float touchSensitivity = 1.0f;
    /// Degrees per look unit in use now.
    float sensitivity = 1.0f;
    /// Vertical look input turned the other way (the player's invert setting): up looks down.
    bool invertY = false;
    /// Ease towards the wanted angles (true) or follow them at once (false).
    bool smooth = true;
    /// Seconds of game time the easing takes to cover about two thirds of the way.
    float smoothTime = 0.04f;
    /// Limits of `pitch`, degrees (positive looks down).
    float minPitch = -80.0f;
    float maxPitch = 80.0f;
    /// Wanted angles, degrees. Taken from the pivot's rotation when the component wakes.
    float yaw = 0.0f;
    float pitch = 0.0f;
    /// The player's input; found among the scene's components at start when left empty.
    engine::Ref<InputLocks> locks;

    /// Aim assistance for touch and pad look (set by the mission from the player's setting), and
    /// whether mouse look gets it too.
    AimAssist aimAssist = AimAssist::Off;
    bool aimAssistMouse = false;
    /// Share of the assisted look kept while the view's centre is on an enemy, for Low and High.
    float assistSlowLow = 0.7f;
    float assistSlowHigh = 0.5f;
    /// High: the pull's turn rate, degrees a second, and the cone round the centre it looks in, degrees.
    float assistPullRate = 8.0f;
    float assistPullCone = 6.0f;
    /// Enemies further than this (metres) are not helped onto.
    float assistRange = 60.0f;
    /// Radius of an enemy's body, metres.
    float assistBodyRadius = 0.4f;

    /// What the assistance saw in the last frame with assisted input: the enemy under the view's
    /// centre, or the one pulled towards (High). For the HUD and tests; empty otherwise.
    NpcBrain* AssistOnTarget() const { return onTarget.Get(); }
    NpcBrain* AssistPullTarget() const { return pullTarget.Get(); }

    /// Makes the touch sensitivity the sensitivity in use. A non-finite or negative touch sensitivity
    /// is refused with an error line and the sensitivity in use stays.
    void ReinitSensitivity();
    /// Applies the wanted yaw and pitch to the pivot at once, ending any easing.
    void Snap();

    int ExecutionOrder() const override { return -400; }

    /// Registers "LookController" with ReinitSensitivity and Snap as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    math::Quaternion Wanted() const;
    bool Assisted(int source) const;
    /// Applies the assistance to this frame's look (`lx`, `ly`, look units) given the assisted part
    /// of it; may turn the wanted angles by the pull.
    void Assist(math::Vector2 assisted, float& lx, float& ly, float dt);
    bool InSight(const NpcBrain& npc, const math::Vector3& point);
    engine::Ref<NpcBrain> onTarget;
    engine::Ref<NpcBrain> pullTarget;
};

}  // namespace kit
