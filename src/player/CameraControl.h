#pragma once
#include "platform/engine/Engine.h"
#include "player/TransformRef.h"

namespace anim {
class Animation;
}
namespace engine {
class TypeRegistry;
}
namespace kit {
class OriginShifter;
class PlayerCharacter;
class PlayerMover;
class SightsZoom;
}  // namespace kit

namespace player {

/// The first-person view. Sits on the main camera, whose parent is the look pivot that the kit's
/// look controller turns. Once per frame it places the pivot and the camera on a smoothed follow
/// point of the player object (plus lean and head-bob), lets the camera's local rotation settle back
/// to level while adding head-bob angles, animated rates, lean, strafe roll and sight roll, and
/// computes the landing dip that the sights lower the held weapon by.
///
/// NPCs find the player through `playerObj` and `weaponObj` of the main camera's instance.
///
/// Angles are degrees, times game seconds, distances metres. The update is gated: while the time
/// scale, the frame time, the smoothed frame time or the game clock is 0 the camera is neither moved
/// nor turned; the landing dip runs in every frame.
class CameraControl : public engine::Component {
public:
    /// The player object; scene data.
    engine::Ref<engine::GameObject> playerObj;
    /// The player's weapon root, taken from the player character when woken (again at start when
    /// the player had not found it yet).
    engine::Ref<engine::GameObject> weaponObj;
    TransformRef myTransform;
    engine::Ref<kit::PlayerMover> MoverComponent;
    engine::Ref<kit::SightsZoom> SightsComponent;
    /// Optional: empty when the player has no origin shifter.
    engine::Ref<kit::OriginShifter> ShifterComponent;
    engine::Ref<kit::PlayerCharacter> PlayerComponent;
    /// The camera's own animation; optional here (a camera without one counts as not playing).
    engine::Ref<anim::Animation> AnimationComponent;

    /// Animated turning rates: each turns the view by 75 times its value in degrees per second.
    /// Written by the camera's animation; zeroed whenever that animation is not playing.
    float CameraYawAmt = 0.0f;
    float CameraPitchAmt = 0.0f;
    float CameraRollAmt = 0.0f;
    /// Head-bob angles, written each frame by a head-bob when there is one.
    math::Vector3 bobAngles{0.0f, 0.0f, 0.0f};
    /// The camera's local rotation as computed in the last frame (all zero before the first).
    math::Quaternion tempCamAngles{0.0f, 0.0f, 0.0f, 0.0f};
    /// Rate factor (per second) of the return of the local rotation to level.
    float returnSpeedAmt = 4.0f;

    // ---- landing dip ----
    /// Set on touching ground, cleared once airborne and at least `landTime` after the touch-down.
    bool landState = false;
    float landStartTime = 0.0f;
    float landElapsedTime = 0.0f;
    /// Length of the dip, seconds, and its rate per second.
    float landTime = 0.35f;
    float landAmt = 20.0f;
    float landValue = 0.0f;
    /// The dip handed to the sights: `landValue` / 96, / 192 while zoomed.
    float gunDown = 0.0f;

    // ---- follow point ----
    /// Head-bob offsets, sideways (along the player's right) and up; written by a head-bob.
    float dampOriginX = 0.0f;
    float dampOriginY = 0.0f;
    /// Velocity state of the follow-point smoothing.
    math::Vector3 dampVel{0.0f, 0.0f, 0.0f};
    /// Follow smoothing time, seconds, while the player hangs where the kit keeps it.
    float camSmoothSpeed = 0.075f;
    /// Follow smoothing time in use.
    float lerpSpeedAmt = 0.0f;
    TransformRef playerObjTransform;
    TransformRef mainCameraTransform;
    /// Game time of the player's last teleport; until 0.75 s after it the follow point is not
    /// smoothed and the weapon is not dipped.
    float movingTime = 0.0f;
    math::Vector3 targetPos{1.0f, 1.0f, 1.0f};
    math::Vector3 camPos{0.0f, 0.0f, 0.0f};
    math::Vector3 tempLerpPos{1.0f, 1.0f, 1.0f};
    /// Strafe-roll and sight-roll factors of this frame.
    float rollAmt = 0.0f;
    float lookRollAmt = 0.0f;

    // ---- fixed: this view has no third person ----
    bool thirdPersonActive = false;
    bool rotating = false;
    float zoomDistance = 0.0f;
    float currentDistance = 0.0f;

    /// The view is under water; written by a water volume when there is one.
    bool viewUnderwater = false;

    /// The instance on the main camera ("Main Camera"), else the first on an active object; nullptr
    /// when there is none.
    static CameraControl* Main(engine::World& world);

    /// Registers "CameraControl" and its scene-data fields.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PlaceAndTurn(float t, float dt, float sdt, float scale);
    void LandingDip(float t, float dt);
    /// True when the player object hangs where the kit keeps it.
    bool PlayerHangsAtHome() const;
};

}  // namespace player
