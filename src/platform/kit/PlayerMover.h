#pragma once
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/physics/QueryOptions.h"

namespace engine {
class TypeRegistry;
}
namespace physics {
class CapsuleCollider;
class Collider;
}  // namespace physics

namespace kit {

class InputLocks;
class LookController;

/// The player's body: walks, runs, strafes, leans, falls and jumps. Sits on the player object, whose
/// origin is the centre of the body capsule.
///
/// Each frame (game time) it moves the player on the ground plane by the move input of `InputLocks`,
/// in the direction the view faces (the look controller's yaw), and turns the player object to that
/// yaw, so the player's right vector is the view's. While movement is locked the scripted walk's
/// forward-move value moves it the same way. Height: a ray down from the body centre against
/// `groundMask` keeps the feet on the ground within `stepHeight`; over a drop the body falls under
/// `gravity` until it lands. With nothing at all below (no level geometry), the height is kept: the
/// player never falls into the void. Sideways it keeps to the navigation mesh when the world has one:
/// each step goes along the mesh surface and slides along walls (the keys' steps and the scripted
/// walk's alike); off the mesh, or without one, nothing stops it.
class PlayerMover : public engine::Component, public IPlayerTarget {
public:
    /// The body capsule; its height is the player's height. Taken from the own object when empty.
    engine::Ref<physics::CapsuleCollider> capsule;
    /// The lean point: moved sideways (local x) by the current lean offset.
    engine::Ref<engine::GameObject> leanObj;
    /// The collider that goes with the lean point.
    engine::Ref<physics::Collider> leanCol;
    /// The kit root the player object hangs under unless the player character detaches it.
    engine::Ref<engine::GameObject> mainObj;

    /// Metres per second.
    float walkSpeed = 4.0f;
    float sprintSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    float proneSpeed = 1.0f;
    /// Metres per second squared, downwards; 0 turns falling off.
    float gravity = 20.0f;
    /// Upward speed of a jump, metres per second.
    float jumpSpeed = 5.0f;
    /// Highest step, metres, that the feet climb or drop without falling.
    float stepHeight = 0.4f;
    /// Layers the feet stand on (level geometry and ground).
    std::uint32_t groundMask = physics::LayerMask({0, 10});
    /// Sideways offset of the lean point at full lean, metres, and how fast the lean moves (metres per
    /// second).
    float leanDistance = 0.5f;
    float leanSpeed = 2.0f;

    // ---- state read by the camera and the NPCs ----
    /// Lean wanted, -1 (left) to 1 (right); 0 upright.
    float leanAmt = 0.0f;
    /// Current sideways offset of the lean point, metres.
    float leanPos = 0.0f;
    bool crouched = false;
    bool prone = false;
    /// Running. Set between two updates (the scripted walk sets it at the end of each frame of its
    /// run), it makes the next update run; otherwise the update sets it from the sprint inputs
    /// (forward, standing). It then reads true until the mover's late update, which clears it.
    bool sprint = false;
    bool grounded = true;
    bool jumping = false;
    /// Metres fallen since the feet left the ground; 0 on the ground.
    float fallingDistance = 0.0f;
    /// Moment (game time) the player last let go of a dragged object; long ago by default.
    float dropTime = -100.0f;
    /// This frame's move input: sideways (x) and forward (y).
    float inputX = 0.0f;
    float inputY = 0.0f;
    /// Vertical speed, metres per second (up positive).
    float verticalSpeed = 0.0f;

    /// The player's input and view; found when the mover starts when left empty.
    engine::Ref<InputLocks> locks;
    engine::Ref<LookController> look;

    /// Starts a jump when the feet are on the ground.
    void Jump();
    /// The body height in metres (the capsule's scaled height), 2 without a usable capsule.
    float BodyHeight() const override;
    bool IsCrouching() const override { return crouched; }
    bool IsProne() const override { return prone; }

    int ExecutionOrder() const override { return -350; }

    /// Registers "PlayerMover" with Jump as a bindable method.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override { sprint = false; }

private:
    void Move(float dt);
    void Fall(float dt);
    float fallStartY = 0.0f;
};

}  // namespace kit
