#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class InputLocks;

/// Turns the look pivot (the main camera's parent) from the player's look input: yaw about the world
/// up, pitch about the view's right, no roll. Each frame the look delta of `InputLocks` times the
/// sensitivity in use moves the wanted angles; with smoothing on the pivot eases towards them, with
/// smoothing off it is set from them directly. Angles are degrees; `yaw` is not wrapped, so a turn
/// by script can count whole turns.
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
};

}  // namespace kit
