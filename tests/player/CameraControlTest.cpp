/*
 * Runs the player camera inside a small world and checks where it stands, how it rolls and how far
 * it dips. MakeRig supplies the player, mover, sights, pivot and camera; a test writes fields of
 * these, steps the world and reads the result from the camera. Many tests disable the mover and
 * sights first, so that the values they write by hand last beyond the next frame. Much of the
 * behaviour depends on the time since the start, the last teleport or the last touch-down, so the
 * waiting times before each check are part of the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"

namespace playertest {
namespace {

using math::Distance;

// Adds nothing to the fixture; it gives the tests without parameters a suite name of their own.
class CameraTest : public PlayerTest {};

// Roll of the camera relative to its pivot, in signed degrees, so that a lean to the right can be
// compared with a value such as -3.
float CameraRoll(const Rig& r) {
    return Signed(r.camera->transform().LocalEulerAngles().z);
}

TEST_F(CameraTest, GathersThePlayersKitAndTheMainCameraWhenWoken) {
    Rig r = MakeRig();
    EXPECT_EQ(r.cam->PlayerComponent.Get(), r.character);
    EXPECT_EQ(r.cam->MoverComponent.Get(), r.mover);
    EXPECT_EQ(r.cam->SightsComponent.Get(), r.sights);
    EXPECT_EQ(r.cam->weaponObj.Get(), r.character->weaponObj.Get());
    // MakeRig leaves the origin shifter out unless its second argument is true.
    EXPECT_TRUE(r.cam->ShifterComponent.IsEmpty()) << "the player has no origin shifter";
    EXPECT_EQ(r.cam->mainCameraTransform.Get(), &r.camera->transform());
    EXPECT_EQ(r.cam->playerObjTransform.Get(), &r.player->transform());
    EXPECT_EQ(player::CameraControl::Main(world), r.cam);

    // Without a playing animation the animated rates are dropped every frame.
    r.cam->CameraYawAmt = r.cam->CameraPitchAmt = r.cam->CameraRollAmt = 1.0f;
    world.Step();
    EXPECT_EQ(r.cam->CameraYawAmt, 0.0f);
    EXPECT_EQ(r.cam->CameraPitchAmt, 0.0f);
    EXPECT_EQ(r.cam->CameraRollAmt, 0.0f);
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// Builds a pivot and camera without any player. A full second is run so that an error logged on
// every frame would show up as a count above one.
TEST_F(CameraTest, AMissingPlayerIsReportedOnceAndTheCameraStaysPut) {
    engine::GameObject* pivot = world.CreateGameObject("Look Pivot");
    engine::GameObject* camera = world.CreateGameObject(player::k_mainCameraName, pivot);
    auto* cam = camera->AddComponent<player::CameraControl>();
    camera->transform().SetPosition({3.0f, 2.0f, 1.0f});
    world.RunSeconds(1.0);
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_TRUE(world.log.Contains("no player object", true));
    EXPECT_EQ(camera->transform().Position(), (Vector3{3.0f, 2.0f, 1.0f}));
    EXPECT_TRUE(cam->PlayerComponent.IsEmpty());
}

// ---- the gate ----

struct PauseCase {
    const char* name;
    bool timeScaleZero;  // else: frames of zero length at full speed
};

class CameraPauseTest : public PlayerTest, public ::testing::WithParamInterface<PauseCase> {};

// Changes everything the camera normally reacts to while no time passes: its own tilt, the
// player's position, the lean and a touch-down. Position and rotation must hold, but the landing
// state and the weapon dip derived from it are still worked out on each frame.
TEST_P(CameraPauseTest, NeitherMovesNorTurnsTheCameraWhileTheLandingDipGoesOn) {
    Rig r = MakeRig();
    r.mover->SetEnabled(false);  // the test plays the mover's state
    r.sights->SetEnabled(false);
    world.RunSeconds(2.0);
    // 3 is above the 1.25 that counts as down, and half a second outlasts the landing time of 0.35
    // s, so the landing state can clear.
    r.mover->fallingDistance = 3.0f;  // airborne long enough for the landing to end
    world.RunSeconds(0.5);
    ASSERT_FALSE(r.cam->landState);

    if (GetParam().timeScaleZero) world.time.SetTimeScale(0.0f);
    // Both forms give a frame without game time: a normal step at time scale zero, or a step of
    // zero length at full speed. The gate has to hold for either.
    auto pausedFrame = [&] { GetParam().timeScaleZero ? world.Step() : world.Step(0.0); };
    // The reference positions are taken after one paused frame, so that movement from the last
    // running frame is not counted.
    pausedFrame();
    const Vector3 pivotAt = r.pivot->transform().Position();
    const Vector3 cameraAt = r.camera->transform().Position();
    const math::Quaternion tilt = math::Euler(5.0f, 0.0f, 20.0f);
    r.camera->transform().SetLocalRotation(tilt);
    r.player->transform().SetPosition({6.0f, 1.0f, 4.0f});
    r.mover->leanAmt = 1.0f;

    r.mover->fallingDistance = 0.0f;  // touches down during the pause
    pausedFrame();
    // The dip cannot grow while time stands still, so a value is planted. -1.92 gives -0.02 with
    // the hip divisor 96 and -0.01 with the zoom divisor 192.
    r.cam->landValue = -1.92f;
    for (int i = 0; i < 10; ++i) pausedFrame();

    EXPECT_EQ(r.pivot->transform().Position(), pivotAt);
    EXPECT_EQ(r.camera->transform().Position(), cameraAt);
    EXPECT_LT(math::Angle(r.camera->transform().LocalRotation(), tilt), 1e-3f);
    EXPECT_TRUE(r.cam->landState) << "the touch-down was seen";
    EXPECT_FLOAT_EQ(r.cam->landStartTime, Now());
    EXPECT_FLOAT_EQ(r.cam->landValue, -1.92f) << "no time passed, so the dip did not move";
    EXPECT_FLOAT_EQ(r.cam->gunDown, -1.92f / 96.0f);
    EXPECT_FLOAT_EQ(r.sights->jumpAmt, -1.92f / 96.0f);
    // Holds because the sights, which would write this flag, are disabled.
    r.character->zoomed = true;
    pausedFrame();
    EXPECT_FLOAT_EQ(r.sights->jumpAmt, -1.92f / 192.0f);

    world.time.SetTimeScale(1.0f);
    world.RunSeconds(1.0);
    EXPECT_LT(Distance(r.camera->transform().Position(), r.player->transform().Position()), 0.05f)
        << "the camera follows again once time runs";
}

INSTANTIATE_TEST_SUITE_P(Gate, CameraPauseTest,
                         ::testing::Values(PauseCase{"TimeScaleZero", true},
                                           PauseCase{"ZeroFrameTime", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- levelling ----

TEST_F(CameraTest, LevelsFastInTheFirstSecondThenAtTheSightsRate) {
    // The two rates differ from each other and from the fast starting rate of 32, so the checks
    // show which one is in use.
    Rig r = MakeRig();
    r.sights->rollReturnSpeed = 5.0f;
    r.sights->rollReturnSpeedSwim = 2.5f;
    const float dt = float(world.FixedStep());

    world.RunSeconds(0.5);
    EXPECT_EQ(r.cam->returnSpeedAmt, 32.0f);
    r.camera->transform().SetLocalRotation(math::Euler(0.0f, 0.0f, 30.0f));
    world.Step();
    // One frame takes away the fraction rate * dt of the roll. With a step of 1/64 s, for example,
    // 30 degrees would fall to 15 at rate 32, but to about 27.7 at rate 5.
    EXPECT_NEAR(CameraRoll(r), 30.0f * (1.0f - 32.0f * dt), 0.05f);

    // Brings the total to just over 1.1 s, past the first second with its fast levelling.
    world.RunSeconds(0.6);
    EXPECT_EQ(r.cam->returnSpeedAmt, 5.0f);
    r.camera->transform().SetLocalRotation(math::Euler(0.0f, 0.0f, 30.0f));
    world.Step();
    EXPECT_NEAR(CameraRoll(r), 30.0f * (1.0f - 5.0f * dt), 0.05f);

    r.cam->viewUnderwater = true;
    world.Step();
    EXPECT_EQ(r.cam->returnSpeedAmt, 2.5f);
}

// Each roll source pulls the view to a steady roll: the return to level takes away the fraction
// r*dt of the roll each frame while the source adds c*r*dt, so the roll settles at the source's c.
struct RollCase {
    const char* name;
    // Receives the world as well, because the slow-motion cases change its time scale.
    std::function<void(Rig&, engine::World&)> set;
    float expectedRoll;  // degrees, positive counter-clockwise as seen from behind
};

class CameraRollTest : public PlayerTest, public ::testing::WithParamInterface<RollCase> {};

// Applies one source and waits until the roll is steady. The source must be set after the first
// step, since the player's start would overwrite a time scale set earlier.
TEST_P(CameraRollTest, SettlesAtTheRollOfItsSource) {
    Rig r = MakeRig();
    r.mover->SetEnabled(false);
    r.sights->SetEnabled(false);
    world.Step();  // the player character's start sets the time scale to 1
    GetParam().set(r, world);
    // The distance to the steady roll shrinks by the factor 1 - r*dt per frame, so the wait has to
    // be long enough for the remainder to drop below the tolerance of 0.01 degrees.
    world.RunSeconds(6.0);
    EXPECT_NEAR(CameraRoll(r), GetParam().expectedRoll, 0.01f);
}

// Sight settings at the kit's defaults: walk strafe 1, sprint strafe 2, look roll 0.5, slow-motion
// look roll 0.5, swimming look roll 1.
INSTANTIATE_TEST_SUITE_P(
    Sources, CameraRollTest,
    ::testing::Values(
        RollCase{"LeanRight", [](Rig& r, engine::World&) { r.mover->leanAmt = 1.0f; }, -3.0f},
        RollCase{"WalkStrafeRight", [](Rig& r, engine::World&) { r.mover->inputX = 1.0f; }, -1.0f},
        RollCase{"SprintStrafeRight",
                 [](Rig& r, engine::World&) {
                     r.mover->inputX = 1.0f;
                     // Sprinting selects the sprint strafe setting of 2 in place of the walking 1,
                     // for the same input.
                     r.mover->sprint = true;
                 },
                 -2.0f},
        RollCase{"WeaponSway", [](Rig& r, engine::World&) { r.sights->sideOffset = 0.02f; }, 1.0f},
        RollCase{"WeaponSwayUnderWater",
                 [](Rig& r, engine::World&) {
                     r.sights->sideOffset = 0.02f;
                     // Under water the swimming look roll of 1 replaces the normal 0.5, which
                     // doubles the result of the plain sway from 1 to 2 degrees.
                     r.cam->viewUnderwater = true;
                 },
                 2.0f},
        RollCase{"WeaponSwayInSlowMotion",
                 [](Rig& r, engine::World& w) {
                     r.sights->sideOffset = 0.02f;
                     w.time.SetTimeScale(0.5f);
                 },
                 2.5f},
        RollCase{"SprintSwayInSlowMotion",
                 [](Rig& r, engine::World& w) {
                     r.sights->sideOffset = 0.02f;
                     // Sprinting doubles the slow-motion sway, from 2.5 to 5 degrees.
                     r.mover->sprint = true;
                     w.time.SetTimeScale(0.5f);
                 },
                 5.0f},
        RollCase{"SprintSwayAtFullSpeed",
                 [](Rig& r, engine::World&) {
                     r.sights->sideOffset = 0.02f;
                     // At full speed, sprinting switches the sway's roll off altogether, although
                     // the same sway while sprinting gives 5 degrees in slow motion.
                     r.mover->sprint = true;
                 },
                 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- following ----

TEST_F(CameraTest, FollowsRigidlyUntilSettledAfterATeleportThenSmoothly) {
    // `lerpSpeedAmt` is a smoothing time: 0 places the camera exactly on its target, and larger
    // values let it trail behind.
    Rig r = MakeRig();
    // Short enough to be within both the rigid phase after the start and the first touch-down's
    // dip, which lasts 0.35 s.
    world.RunSeconds(0.3);
    r.player->transform().SetPosition({10.0f, 1.0f, 0.0f});
    world.Step();
    EXPECT_LT(Distance(r.camera->transform().Position(), {10.0f, 1.0f, 0.0f}), 1e-3f);
    EXPECT_LT(Distance(r.pivot->transform().Position(), {10.0f, 1.0f, 0.0f}), 1e-3f);
    EXPECT_EQ(r.cam->lerpSpeedAmt, 0.0f);
    EXPECT_NE(r.cam->gunDown, 0.0f) << "the dip of the first touch-down is still running";
    EXPECT_EQ(r.sights->jumpAmt, 0.0f) << "but the weapon is not dipped yet";

    world.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(r.cam->lerpSpeedAmt, r.cam->camSmoothSpeed);
    r.player->transform().SetPosition({20.0f, 1.0f, 0.0f});
    world.Step();
    // The player jumped 10 units, and after a single frame more than 1 of them must still be left.
    EXPECT_GT(Distance(r.camera->transform().Position(), {20.0f, 1.0f, 0.0f}), 1.0f) << "smoothed";

    // A teleport by the kit: rigid again for 0.75 s.
    world.RunSeconds(1.0);
    // Stamping the present time is what marks the move as a teleport; the same jump without it was
    // smoothed above.
    r.cam->movingTime = Now();
    r.player->transform().SetPosition({30.0f, 1.0f, 0.0f});
    world.Step();
    EXPECT_LT(Distance(r.camera->transform().Position(), {30.0f, 1.0f, 0.0f}), 1e-3f);
    EXPECT_EQ(r.cam->lerpSpeedAmt, 0.0f);
    // Together with the step above this is just over 0.6 s, still inside the 0.75 s. The next wait
    // takes it to about 0.9 s, where smoothing must have begun again.
    world.RunSeconds(0.6);
    EXPECT_EQ(r.cam->lerpSpeedAmt, 0.0f);
    world.RunSeconds(0.3);
    EXPECT_GT(r.cam->lerpSpeedAmt, 0.0f);
}

TEST_F(CameraTest, FollowPointIncludesLeanAndHeadBobOffsets) {
    Rig r = MakeRig();
    r.mover->SetEnabled(false);
    world.RunSeconds(0.5);  // rigid follow: the camera sits on its target
    r.mover->leanPos = 0.4f;
    r.cam->dampOriginX = 0.1f;
    r.cam->dampOriginY = -0.05f;
    world.Step();
    const Vector3 right = r.player->transform().Right();
    // Lean and sideways bob add up along the player's right, 0.4 + 0.1 = 0.5, while the vertical
    // bob of -0.05 is applied along the world's y axis.
    const Vector3 expected = r.player->transform().Position() + right * 0.5f + Vector3{0.0f, -0.05f, 0.0f};
    EXPECT_LT(Distance(r.camera->transform().Position(), expected), 1e-3f);
}

struct HangCase {
    const char* name;
    bool detachFromRoot;
    int parent;  // 0 none, 1 the mover's main object, 2 anything else
    float expectedSmoothTime;
};

class CameraHangTest : public PlayerTest, public ::testing::WithParamInterface<HangCase> {};

// The expected parent depends on `detachFromRoot`: when set, the player should have no parent;
// when clear, it should hang under the mover's main object. Any other parent, such as a lift,
// shortens the smoothing so that the camera keeps up with what carries the player.
TEST_P(CameraHangTest, SmoothsOnlyWhileThePlayerHangsWhereTheKitKeepsIt) {
    Rig r = MakeRig();
    engine::GameObject* kitRoot = world.CreateGameObject("Kit Root");
    engine::GameObject* lift = world.CreateGameObject("Lift");
    r.mover->mainObj = kitRoot;
    r.character->detachFromRoot = GetParam().detachFromRoot;
    if (GetParam().parent == 1) r.player->transform().SetParent(&kitRoot->transform());
    if (GetParam().parent == 2) r.player->transform().SetParent(&lift->transform());
    // Long enough to leave the rigid phase after the start, during which the smoothing time is 0
    // whatever the parent.
    world.RunSeconds(1.5);
    EXPECT_NEAR(r.cam->lerpSpeedAmt, GetParam().expectedSmoothTime, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Parents, CameraHangTest,
                         ::testing::Values(HangCase{"DetachedAtTheRoot", true, 0, 0.075f},
                                           HangCase{"DetachedButCarried", true, 2, 0.01f},
                                           HangCase{"UnderTheKitRoot", false, 1, 0.075f},
                                           HangCase{"UnderTheKitRootButCarried", false, 2, 0.01f},
                                           HangCase{"KitRootLeftButAtTheRoot", false, 0, 0.01f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, FollowPointJumpsWithTheWorldWhenTheOriginIsShifted) {
    // The second argument gives the player an origin shifter, which this test needs.
    Rig r = MakeRig({0.0f, 1.0f, 0.0f}, true);
    world.RunSeconds(1.5);
    r.player->transform().SetPosition({50.0f, 1.0f, 0.0f});
    world.RunSeconds(1.0);
    // The camera must have caught up before the shift, or a leftover lag would be mistaken for an
    // error of the shift.
    ASSERT_LT(Distance(r.camera->transform().Position(), {50.0f, 1.0f, 0.0f}), 0.01f);

    r.shifter->ShiftOrigin();  // the player is back over the origin; the follow point is not
    ASSERT_LT(Distance(r.player->transform().Position(), {0.0f, 1.0f, 0.0f}), 1e-4f);
    world.Step();
    // One frame has to close the whole 50 units. Ordinary smoothing would leave a gap of more than
    // 1, as the last check of this test shows.
    EXPECT_LT(Distance(r.camera->transform().Position(), r.player->transform().Position()), 1e-3f);
    EXPECT_FLOAT_EQ(r.cam->lerpSpeedAmt, r.cam->camSmoothSpeed) << "the smoothing time is left as it was";

    // Longer than time scale x 0.1 s after the shift, a jump of the player is smoothed again.
    world.RunSeconds(0.2);
    r.player->transform().SetPosition({50.0f, 1.0f, 0.0f});
    world.Step();
    EXPECT_GT(Distance(r.camera->transform().Position(), r.player->transform().Position()), 1.0f);
}

// ---- landing dip ----

class LandingTest : public PlayerTest {
protected:
    /// A player that was airborne for a while and touches down in the frame this returns after.
    Rig LandAfterAFall() {
        // In frames, half the dip is 0.175 * 64 = 11.2 and its end 0.35 * 64 = 22.4, so rounding
        // cannot move a frame across either limit.
        world.SetFixedStep(1.0 / 64.0);  // whole frames never fall on the dip's half or end
        Rig r = MakeRig();
        r.mover->SetEnabled(false);
        r.sights->SetEnabled(false);  // it would write the zoom flag
        // Lets the dip of the first touch-down run out; a landing that follows too soon on another
        // starts no dip.
        world.RunSeconds(1.0);
        r.mover->fallingDistance = 2.0f;
        world.RunSeconds(0.5);
        EXPECT_FALSE(r.cam->landState);
        EXPECT_EQ(r.cam->landValue, 0.0f);
        r.mover->fallingDistance = 1.2f;  // below 1.25: counts as down
        world.Step();
        EXPECT_TRUE(r.cam->landState);
        EXPECT_FLOAT_EQ(r.cam->landStartTime, Now());
        EXPECT_EQ(r.cam->landValue, 0.0f) << "the touch-down frame still sees the time since the last one";
        return r;
    }
    /// The dip k frames of 1/64 s after the touch-down, with the defaults (0.35 s, 20 per second):
    /// down for the frames up to 0.175 s, up for those after, 0 from 0.35 s on.
    static float DipAfter(int k) {
        // The dip changes by 0.3125 per frame. Frame 11 is the lowest at -3.4375, frame 12 is
        // already back at -3.125, and frame 22 reaches 0.
        const float step = 20.0f / 64.0f;
        if (k <= 11) return -k * step;
        if (k <= 22) return -(22 - k) * step;
        return 0.0f;
    }
};

// The parameter is the zoom flag, which changes the weapon's share of the dip but not the dip
// itself.
class CameraLandingTest : public LandingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CameraLandingTest, DipFallsThenRisesAndEndsAfterLandTime) {
    const bool zoomed = GetParam();
    Rig r = LandAfterAFall();
    r.character->zoomed = zoomed;
    const float divisor = zoomed ? 192.0f : 96.0f;
    float lowest = 0.0f;
    // Runs 8 frames beyond the end at frame 22, to see that the dip stays at 0.
    for (int k = 1; k <= 30; ++k) {
        world.Step();
        SCOPED_TRACE("frame " + std::to_string(k) + " after touch-down");
        EXPECT_NEAR(r.cam->landValue, DipAfter(k), 1e-4f);
        EXPECT_FLOAT_EQ(r.cam->gunDown, r.cam->landValue / divisor);
        EXPECT_FLOAT_EQ(r.sights->jumpAmt, r.cam->gunDown);
        lowest = std::min(lowest, r.cam->landValue);
    }
    // The lowest frame gives -3.4375 against the ideal -3.5; a tolerance of one frame's change
    // covers the difference.
    EXPECT_NEAR(lowest, -20.0f * 0.175f, 20.0f / 64.0f) << "about 0.175 s of falling at 20 per second";
}

INSTANTIATE_TEST_SUITE_P(Zoom, CameraLandingTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Zoomed" : "HipFire"); });

TEST_F(LandingTest, ALandingWithinLandTimeOfTheLastStartsNoNewDip) {
    Rig r = LandAfterAFall();
    const float touchDown = r.cam->landStartTime;
    for (int k = 1; k <= 30; ++k) {
        // 2 is above the limit of 1.25, so the player counts as airborne for frames 5 to 8. The
        // landing state must stay set all the same, since 0.35 s have not passed.
        if (k == 5) r.mover->fallingDistance = 2.0f;  // a hop
        if (k == 9) r.mover->fallingDistance = 0.0f;  // down again at 0.14 s
        world.Step();
        EXPECT_TRUE(r.cam->landState) << "frame " << k;
        EXPECT_NEAR(r.cam->landValue, DipAfter(k), 1e-4f) << "frame " << k;
    }
    EXPECT_EQ(r.cam->landStartTime, touchDown);

    // Airborne once the dip is over: the landing state clears, and the next touch-down starts anew.
    r.mover->jumping = true;
    world.Step();
    EXPECT_FALSE(r.cam->landState);
    r.mover->jumping = false;
    // This is 32 frames, or 0.5 s, after the first touch-down, so the landing time is over and a
    // new start is accepted.
    world.Step();
    EXPECT_TRUE(r.cam->landState);
    EXPECT_FLOAT_EQ(r.cam->landStartTime, Now());
}

}  // namespace
}  // namespace playertest
