#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class PlayerCharacter;

/// Aiming down the sights, the held weapon's placement and the view-roll settings the camera reads.
/// Sits on the player object.
///
/// Each frame (game time): the player is zoomed while the zoom input is held, zooming is allowed and
/// the player does not sprint; the field of view eases between `defaultFov` and `zoomFov`; the
/// sideways weapon offset follows the look input (sway); and the weapon root is placed at its resting
/// local position moved sideways by that offset and down by the camera's landing dip (`jumpAmt`).
class SightsZoom : public engine::Component {
public:
    // ---- view roll, read by the camera ----
    /// Rate (per second) at which the camera's roll returns to level; under water the second.
    float rollReturnSpeed = 4.0f;
    float rollReturnSpeedSwim = 2.0f;
    /// Roll per unit of strafe input, running and walking.
    float sprintStrafeRoll = 2.0f;
    float walkStrafeRoll = 1.0f;
    /// Roll per unit of sideways weapon offset: normal, in slow motion, under water.
    float lookRoll = 0.5f;
    float slowMoLookRoll = 0.5f;
    float swimLookRoll = 1.0f;

    // ---- weapon placement ----
    /// Current sideways weapon offset, metres (negative left).
    float sideOffset = 0.0f;
    /// Landing dip written by the camera every frame, metres down.
    float jumpAmt = 0.0f;
    /// Metres of sway per look unit, the largest sway, and how fast it settles (per second).
    float swayAmount = 0.002f;
    float maxSway = 0.05f;
    float swaySpeed = 6.0f;

    // ---- zoom ----
    bool canZoom = true;
    /// Fields of view, degrees, and the easing rate towards the wanted one (per second).
    float defaultFov = 65.0f;
    float zoomFov = 40.0f;
    float zoomSpeed = 10.0f;
    /// The field of view in use; the renderer reads it.
    float currentFov = 65.0f;

    /// The player; taken from the own object when empty.
    engine::Ref<PlayerCharacter> player;

    /// Makes `fov` the view outside the sights; a view not zoomed at the time takes it at once.
    /// A non-finite or non-positive `fov` is refused with an error line.
    void SetDefaultFov(float fov);

    int ExecutionOrder() const override { return -300; }

    /// Registers "SightsZoom".
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::GameObject> placed;  // the weapon root whose rest position is below
    math::Vector3 restPos{0.0f, 0.0f, 0.0f};
};

}  // namespace kit
