/*
 * Checks how fed look input becomes the view's yaw and pitch, and how aim assistance changes that
 * turn near an enemy. Look amounts go in through r.locks->FeedLook, a world.Step() applies them,
 * and the result is read from the angle fields of r.look or from its transform. The fields hold
 * the wanted angles and the transform may lag behind them while smoothing is on, so tests turn
 * smoothing off or call Snap() where the two must agree.
 */
#include <cmath>

#include "PlayerTestSupport.h"
#include "platform/kit/Faction.h"
#include "platform/kit/NpcRoster.h"

namespace playertest {
namespace {

using LookControllerTest = PlayerKitTest;

// Reads the angle the view really shows, which trails the yaw field under smoothing and drops
// whole turns.
float WorldYaw(const kit::LookController& look) {
    return look.transform().EulerAngles().y;
}

TEST_F(LookControllerTest, ReinitialisingMakesTheTouchSensitivityTheOneInUse) {
    Rig r = LoadRig(RigScene({{"Look Pivot:LookController.smooth", false}}));  // the view turns at once
    // Writing the touch value alone changes nothing yet: sensitivity stays 1 until
    // ReinitSensitivity copies it over.
    r.look->touchSensitivity = 2.5f;
    EXPECT_FLOAT_EQ(r.look->sensitivity, 1.0f);
    r.look->ReinitSensitivity();
    EXPECT_FLOAT_EQ(r.look->sensitivity, 2.5f);
    // At sensitivity 2.5 the 4 units across give 4 x 2.5 = 10 degrees of yaw, and the 2 units up
    // give -5 of pitch, since looking up lowers the pitch.
    r.locks->FeedLook(4.0f, 2.0f);
    world.Step();
    EXPECT_NEAR(r.look->yaw, 10.0f, 1e-4f);
    EXPECT_NEAR(r.look->pitch, -5.0f, 1e-4f);  // up
    EXPECT_NEAR(WorldYaw(*r.look), 10.0f, 1e-3f);

    // A NaN or negative sensitivity is refused with one logged error, and the last good value,
    // 2.5, stays in use.
    for (float bad : {std::nanf(""), -1.0f}) {
        r.look->touchSensitivity = bad;
        const int errors = world.log.ErrorCount();
        r.look->ReinitSensitivity();
        EXPECT_EQ(world.log.ErrorCount() - errors, 1);
        EXPECT_FLOAT_EQ(r.look->sensitivity, 2.5f);
    }
}

TEST_F(LookControllerTest, InvertTurnsTheVerticalLookRoundAndLeavesTheTurnAlone) {
    Rig r = LoadRig();
    r.look->smooth = false;
    r.look->invertY = true;
    r.locks->FeedLook(4.0f, 2.0f);
    world.Step();
    EXPECT_NEAR(r.look->yaw, 4.0f, 1e-4f);
    EXPECT_NEAR(r.look->pitch, 2.0f, 1e-4f);  // input up looks down
    r.look->invertY = false;
    // Pitch adds up from frame to frame: it stands at 2 from the inverted step, and the same input
    // without inversion takes 2 off again, giving 0.
    r.locks->FeedLook(0.0f, 2.0f);
    world.Step();
    EXPECT_NEAR(r.look->pitch, 0.0f, 1e-4f);
}

TEST_F(LookControllerTest, SmoothingEasesAndSnapAppliesAtOnce) {
    Rig r = LoadRig();
    r.look->smooth = true;
    // Set directly, so one step has 90 degrees to cover. The bounds of 1 and 89 rule out both a
    // view that stood still and one that jumped.
    r.look->yaw = 90.0f;
    world.Step();
    const float eased = WorldYaw(*r.look);
    EXPECT_GT(eased, 1.0f);
    EXPECT_LT(eased, 89.0f);
    r.look->Snap();
    EXPECT_NEAR(WorldYaw(*r.look), 90.0f, 1e-3f);
    r.look->smooth = false;
    r.look->yaw = 450.0f;  // whole turns are kept in the angle, not in the view
    world.Step();
    EXPECT_NEAR(WorldYaw(*r.look), 90.0f, 1e-3f);
}

TEST_F(LookControllerTest, PitchIsLimitedAndNothingTurnsWhilePaused) {
    Rig r = LoadRig();
    // Far more than the range allows. Up is negative, so the limit reached is minPitch.
    r.locks->FeedLook(0.0f, 500.0f);
    world.Step();
    EXPECT_FLOAT_EQ(r.look->pitch, r.look->minPitch);
    world.time.SetTimeScale(0.0f);
    r.locks->FeedLook(30.0f, 0.0f);
    world.Step();
    EXPECT_FLOAT_EQ(r.look->yaw, 0.0f);
}

// An enemy 10 m ahead in the scene's roster; the view starts on his chest.
class AimAssistTest : public PlayerKitTest {
protected:
    void SetUp() override {
        r = LoadRig();
        roster = world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
        enemy = MakeNpc("Enemy", {0.0f, 0.0f, 10.0f});
        roster->Register(enemy);
        Aim(r, {0.0f, 1.2f, 10.0f});
    }
    /// The yaw one frame of `dx` look units from `source` turns, starting at `startYaw`.
    float Turn(float startYaw, kit::LookSource source, float dx = 1.0f) {
        // Snap puts the view on the start angle before the input arrives; otherwise a smoothed
        // view could still be on its way from the previous case.
        r.look->yaw = startYaw;
        r.look->Snap();
        r.locks->FeedLook(dx, 0.0f, source);
        world.Step();
        // At the default sensitivity of 1 an unassisted unit turns one degree, so with dx left at
        // 1 the result is the slowing factor itself.
        return r.look->yaw - startYaw;
    }
    Rig r;
    kit::NpcRoster* roster = nullptr;
    kit::NpcBrain* enemy = nullptr;
};

TEST_F(AimAssistTest, TheLookSlowsOnAnEnemyForTouchAndPadOnly) {
    using S = kit::LookSource;
    using A = kit::AimAssist;
    // At 10 m, 30 degrees to the side passes nearly 6 m from the enemy, well clear of his body.
    const float onEnemy = r.look->yaw, offEnemy = r.look->yaw + 30.0f;
    struct Case {
        const char* what;
        A level;
        bool mouse;
        S source;
        float from;
        // Expected degrees for one look unit: 1 is an unslowed turn, 0.7 the slowing at Low and
        // 0.5 at High.
        float turn;
    } cases[] = {
        {"touch on an enemy, low", A::Low, false, S::Touch, onEnemy, 0.7f},
        {"pad on an enemy, high", A::High, false, S::Pad, onEnemy, 0.5f},
        {"touch off the enemy", A::Low, false, S::Touch, offEnemy, 1.0f},
        {"the mouse by default", A::Low, false, S::Mouse, onEnemy, 1.0f},
        {"the mouse when the player asks", A::Low, true, S::Mouse, onEnemy, 0.7f},
        {"the autopilot", A::High, true, S::Script, onEnemy, 1.0f},
        {"assistance off", A::Off, true, S::Touch, onEnemy, 1.0f},
    };
    for (const Case& c : cases) {
        r.look->aimAssist = c.level;
        r.look->aimAssistMouse = c.mouse;
        EXPECT_NEAR(Turn(c.from, c.source), c.turn, 1e-4f) << c.what;
    }

    r.look->aimAssist = A::Low;
    MakeWall("Wall", {0.0f, 1.5f, 5.0f}, {4.0f, 3.0f, 0.2f});
    EXPECT_NEAR(Turn(onEnemy, S::Touch), 1.0f, 1e-4f) << "an enemy behind a wall is not helped onto";
    world.Destroy(world.Find("Wall"));
    // The wall has to be gone before the next case, or the friend would pass merely for being
    // hidden.
    world.Step();
    enemy->factionNum = kit::kPlayerFaction;
    EXPECT_NEAR(Turn(onEnemy, S::Touch), 1.0f, 1e-4f) << "a friend is not an enemy";
    // Made an enemy again, so the disabled brain is the only reason left for the missing help.
    enemy->factionNum = kit::kEnemyFaction;
    enemy->SetEnabled(false);  // how a dead soldier's brain is left
    EXPECT_NEAR(Turn(onEnemy, S::Touch), 1.0f, 1e-4f) << "a dead enemy is not helped onto";
}

TEST_F(AimAssistTest, HighDrawsTheViewGentlyTowardsABodyNearTheCentreAndNeverFires) {
    r.look->aimAssist = kit::AimAssist::High;
    const float target = r.look->yaw;
    const int bullets = r.guns[0]->BulletsLeft();
    // 4 degrees to the right of the body, the player drags only up and down.
    r.look->yaw = target + 4.0f;
    r.look->Snap();
    world.Step();
    EXPECT_NEAR(r.look->yaw, target + 4.0f, 1e-4f) << "no input, no pull";
    // The largest yaw change the pull may make in a frame: at 8 degrees a second and 60 frames a
    // second about 0.13 degrees, plus a little for rounding.
    const float maxStep = r.look->assistPullRate * float(world.FixedStep()) + 1e-4f;
    float last = r.look->yaw;
    for (int frame = 0; frame < 60; ++frame) {
        // The tiny up and down amounts count as player input, which the pull needs, and cancel out
        // over the 60 frames. Nothing is fed sideways, so any change in yaw is the pull's own.
        r.locks->FeedLook(0.0f, frame % 2 ? 0.01f : -0.01f, kit::LookSource::Touch);
        world.Step();
        EXPECT_LE(std::fabs(r.look->yaw - last), maxStep) << "frame " << frame << ": the pull snapped";
        EXPECT_LE(r.look->yaw, last + 1e-5f) << "frame " << frame << ": the pull went the wrong way";
        last = r.look->yaw;
        EXPECT_FALSE(r.locks->fireHold || r.locks->firePress);
    }
    EXPECT_NEAR(r.look->yaw, target, 0.05f) << "half a second of 8 degrees a second covers the 4";
    EXPECT_EQ(r.guns[0]->BulletsLeft(), bullets) << "the assistance never fires";

    r.look->aimAssist = kit::AimAssist::Low;
    r.look->yaw = target + 4.0f;
    r.look->Snap();
    // Ten frames of the pull at High would move the yaw by more than a degree, so the small
    // tolerance below would show it.
    for (int frame = 0; frame < 10; ++frame) {
        r.locks->FeedLook(0.0f, 0.01f, kit::LookSource::Touch);
        world.Step();
    }
    EXPECT_NEAR(r.look->yaw, target + 4.0f, 1e-4f) << "Low only slows";
}

}  // namespace
}  // namespace playertest
