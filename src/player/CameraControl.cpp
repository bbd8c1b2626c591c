/*
 * Drives the first-person camera from the player's mover, sights and optional origin shifter,
 * which are looked up once on waking. Each frame first moves a smoothed follow point and places
 * the look pivot and the camera on it, then eases the local rotation to level and adds this
 * frame's turning terms. The landing dip is computed last and handed to the sights. The follow
 * point, its velocity and the smoothing time carry over between frames, so the steps depend on
 * their order.
 */
#include "player/CameraControl.h"

#include <string>

#include "platform/anim/Animation.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/OriginShifter.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SightsZoom.h"
#include "player/SceneLookup.h"

namespace player {

namespace {
// Animated rates are authored as fractions of this many degrees per second.
constexpr float kAnimRateScale = 75.0f;
// Below this falling distance (metres) and not jumping, the player counts as on the ground.
constexpr float kLandedFall = 1.25f;
// After a teleport the follow point sticks to the player for this long (seconds).
constexpr float kTeleportSettle = 0.75f;
// In the first second after a level loads the view levels this fast (per second).
constexpr float kLevelStartReturnSpeed = 32.0f;
// Follow smoothing time while the player hangs under something other than its usual parent.
constexpr float kCarriedSmoothTime = 0.01f;
}  // namespace

void CameraControl::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<CameraControl>(types, "CameraControl")
        .Field("playerObj", &CameraControl::playerObj)
        .Field("CameraYawAmt", &CameraControl::CameraYawAmt)
        .Field("CameraPitchAmt", &CameraControl::CameraPitchAmt)
        .Field("CameraRollAmt", &CameraControl::CameraRollAmt)
        .Field("bobAngles", &CameraControl::bobAngles)
        .Field("returnSpeedAmt", &CameraControl::returnSpeedAmt)
        .Field("landState", &CameraControl::landState)
        .Field("landStartTime", &CameraControl::landStartTime)
        .Field("landElapsedTime", &CameraControl::landElapsedTime)
        .Field("landTime", &CameraControl::landTime)
        .Field("landAmt", &CameraControl::landAmt)
        .Field("landValue", &CameraControl::landValue)
        .Field("gunDown", &CameraControl::gunDown)
        .Field("dampOriginX", &CameraControl::dampOriginX)
        .Field("dampOriginY", &CameraControl::dampOriginY)
        .Field("dampVel", &CameraControl::dampVel)
        .Field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
        .Field("lerpSpeedAmt", &CameraControl::lerpSpeedAmt)
        .Field("movingTime", &CameraControl::movingTime)
        .Field("targetPos", &CameraControl::targetPos)
        .Field("camPos", &CameraControl::camPos)
        .Field("tempLerpPos", &CameraControl::tempLerpPos)
        .Field("rollAmt", &CameraControl::rollAmt)
        .Field("lookRollAmt", &CameraControl::lookRollAmt)
        .Field("viewUnderwater", &CameraControl::viewUnderwater);
}

CameraControl* CameraControl::Main(engine::World& world) {
    // A main camera that lacks this component does not end the search; the lookup then falls back
    // to the whole world.
    if (engine::GameObject* cam = FindMainCamera(world))
        if (CameraControl* c = cam->GetComponent<CameraControl>()) return c;
    return world.FindObjectOfType<CameraControl>();
}

void CameraControl::Awake() {
    engine::GameObject* mainCam = FindMainCamera(world());
    if (!mainCam) mainCam = &gameObject();  // the usual set-up: this is the main camera
    // An instance on another object takes its player from the one on the main camera, replacing
    // whatever its own scene data named.
    if (CameraControl* onMain = mainCam->GetComponent<CameraControl>(); onMain && onMain != this)
        playerObj = onMain->playerObj;

    myTransform = &transform();
    mainCameraTransform = &mainCam->transform();
    engine::GameObject* player = playerObj.Get();
    playerObjTransform = player ? &player->transform() : nullptr;

    // Collects the names so that one error lists everything that is lacking. The shifter and the
    // animation are left out because the view works without them.
    std::string missing;
    if (player) {
        PlayerComponent = player->GetComponent<kit::PlayerCharacter>();
        if (PlayerComponent) weaponObj = PlayerComponent->weaponObj;
        MoverComponent = player->GetComponent<kit::PlayerMover>();
        SightsComponent = player->GetComponent<kit::SightsZoom>();
        ShifterComponent = player->GetComponent<kit::OriginShifter>();
        if (!PlayerComponent) missing += " PlayerCharacter";
        if (!MoverComponent) missing += " PlayerMover";
        if (!SightsComponent) missing += " SightsZoom";
    }
    AnimationComponent = GetComponent<anim::Animation>();

    if (!player)
        world().log.Error(gameObject().Path() +
                          ": CameraControl has no player object (playerObj); the camera stays put");
    else if (!missing.empty())
        world().log.Error(gameObject().Path() + ": CameraControl: the player object " + player->Path() +
                          " lacks" + missing + "; the camera stays put");
}

void CameraControl::Start() {
    // The player character finds its weapon root when it wakes, which may come after this camera.
    if (!weaponObj && PlayerComponent) weaponObj = PlayerComponent->weaponObj;
}

void CameraControl::Update() {
    // The methods called below dereference these without testing them, so this check has to come
    // first in every frame.
    if (!playerObjTransform || !PlayerComponent || !MoverComponent || !SightsComponent) return;
    const engine::Time& clock = world().time;
    const float t = clock.Now();
    const float dt = clock.DeltaTime();
    const float scale = clock.TimeScale();
    const float sdt = clock.SmoothDeltaTime();
    if (scale > 0.0f && dt > 0.0f && sdt > 0.0f && t > 0.0f) PlaceAndTurn(t, dt, sdt, scale);
    LandingDip(t, dt);
}

// A player detached from the root is at home when it has no parent at all; otherwise it must hang
// directly under the mover's main object. If that object is missing the answer is false, which
// selects the short carried smoothing time.
bool CameraControl::PlayerHangsAtHome() const {
    const engine::Transform* parent = playerObjTransform->Parent();
    if (PlayerComponent->detachFromRoot) return parent == nullptr;
    const engine::GameObject* home = MoverComponent->mainObj.Get();
    return home && parent == &home->transform();
}

void CameraControl::PlaceAndTurn(float t, float dt, float sdt, float scale) {
    const kit::PlayerMover& mover = *MoverComponent;
    const kit::SightsZoom& sights = *SightsComponent;
    engine::Transform& playerTr = *playerObjTransform.Get();

    const anim::Animation* animation = AnimationComponent.Get();
    // Rates left over from a finished animation would otherwise go on turning the view.
    if (!animation || !animation->IsPlaying()) CameraYawAmt = CameraPitchAmt = CameraRollAmt = 0.0f;

    const math::Vector3 right = playerTr.Right();
    targetPos = playerTr.Position() + right * mover.leanPos;

    float smoothTime = lerpSpeedAmt;
    const kit::OriginShifter* shifter = ShifterComponent.Get();
    // The window shrinks with the time scale: 0.1 s of game time at scale 1, 0.05 s at 0.5. Only
    // the start of the smoothing is reset here, so the lean offset in the target is still
    // approached smoothly.
    if (shifter && t < shifter->lastShiftTime + scale * 0.1f) {
        // The world has just been moved under the player: follow it at once, not across the jump.
        tempLerpPos = playerTr.Position();
    } else if (t < movingTime + kTeleportSettle) {
        // Clearing the stored value too makes the smoothing build up from 0 again once the window
        // ends. With the default movingTime of 0, the first 0.75 s of the game clock count as such
        // a window.
        smoothTime = lerpSpeedAmt = 0.0f;
    } else {
        const float wanted = PlayerHangsAtHome() ? camSmoothSpeed : kCarriedSmoothTime;
        // The smoothing time changes by at most one second per second, so going from 0.075 to 0.01
        // takes 0.065 s and the follow does not switch abruptly when the player changes parent.
        lerpSpeedAmt = math::MoveTowards(lerpSpeedAmt, wanted, dt);
        smoothTime = lerpSpeedAmt;
    }
    tempLerpPos = math::SmoothDamp(tempLerpPos, targetPos, dampVel, smoothTime, sdt);
    // Head-bob is added after the smoothing, so it shows at full size and never feeds back into
    // the follow point.
    camPos = tempLerpPos + right * dampOriginX + math::Vector3{0.0f, dampOriginY, 0.0f};

    if (engine::Transform* cam = mainCameraTransform.Get()) {
        // The pivot goes first: moving a parent carries its child along, so a camera placed
        // earlier would be shifted off the point again.
        if (engine::Transform* pivot = cam->Parent()) pivot->SetPosition(camPos);
        cam->SetPosition(camPos);
    }

    if (world().time.TimeSinceLevelLoad() < 1.0f)
        returnSpeedAmt = kLevelStartReturnSpeed;
    else
        returnSpeedAmt = viewUnderwater ? sights.rollReturnSpeedSwim : sights.rollReturnSpeed;

    if (mover.sprint) {
        rollAmt = sights.sprintStrafeRoll;
        // Sight roll while sprinting exists only in slow motion: the factor is 0 at scale 1 and
        // -500 times slowMoLookRoll at scale 0.5.
        lookRollAmt = (1.0f - scale) * -1000.0f * sights.slowMoLookRoll;
    } else {
        rollAmt = sights.walkStrafeRoll;
        // Being under water takes precedence over slow motion. When walking at scale 0.5 the
        // slow-motion factor is -250 times slowMoLookRoll, half of the sprinting one.
        if (viewUnderwater)
            lookRollAmt = sights.swimLookRoll * -100.0f;
        else if (scale < 1.0f)
            lookRollAmt = (1.0f - scale) * -500.0f * sights.slowMoLookRoll;
        else
            lookRollAmt = sights.lookRoll * -100.0f;
    }

    engine::Transform& own = *myTransform.Get();
    // Covers the fraction dt * returnSpeedAmt of the way to level: 8 % for a 0.02 s frame at speed
    // 4. The angles are read afterwards, so this frame's additions are not eased until the next
    // one.
    own.SetLocalRotation(math::Slerp(own.LocalRotation(), math::kIdentity, dt * returnSpeedAmt));
    const math::Vector3 e = own.LocalEulerAngles();
    const float r = returnSpeedAmt;
    const float pitch = e.x - bobAngles.x + CameraPitchAmt * dt * kAnimRateScale;
    const float yaw = e.y + bobAngles.y + CameraYawAmt * dt * kAnimRateScale;
    // Lean, strafe and sight roll are scaled by the same dt * r as the return to level, so a held
    // input settles at a fixed angle whatever the return speed: a leanAmt of 1 alone balances at
    // about -3 degrees. The bob angles are added whole in each frame, without dt.
    const float roll = e.z - bobAngles.z + CameraRollAmt * dt * kAnimRateScale -
                       3.0f * mover.leanAmt * dt * r - mover.inputX * rollAmt * dt * r -
                       sights.sideOffset * lookRollAmt * dt * r;
    tempCamAngles = math::Euler(pitch, yaw, roll);
    own.SetLocalRotation(tempCamAngles);
}

// Lowers landValue during the first half of landTime and raises it during the second. With the
// defaults it sinks at 20 per second for 0.175 s, to about -3.5, which gives a gunDown of about
// -0.036, or -0.018 while zoomed.
void CameraControl::LandingDip(float t, float dt) {
    const kit::PlayerMover& mover = *MoverComponent;
    // Taken before a touch-down below restarts it: the first frame on the ground still sees the time
    // since the previous touch-down.
    landElapsedTime = t - landStartTime;
    if (mover.fallingDistance < kLandedFall && !mover.jumping) {
        // Restarts the clock only on the first grounded frame; without the flag the dip would
        // begin anew in every frame spent on the ground.
        if (!landState) {
            landStartTime = t;
            landState = true;
        }
    } else if (landState && landElapsedTime >= landTime) {
        // A hop that ends before landTime has passed leaves the flag set, so its touch-down does
        // not restart the running dip.
        landState = false;
    }

    if (landElapsedTime < landTime) {
        if (landElapsedTime > landTime * 0.5f)
            landValue += landAmt * dt;
        else
            landValue -= landAmt * dt;
    } else {
        // Frame steps rarely split evenly between the two halves; the reset removes the remainder
        // so that it cannot build up over many landings.
        landValue = 0.0f;
    }

    gunDown = PlayerComponent->zoomed ? landValue / 192.0f : landValue / 96.0f;
    SightsComponent->jumpAmt = movingTime + kTeleportSettle < t ? gunDown : 0.0f;
}

}  // namespace player
