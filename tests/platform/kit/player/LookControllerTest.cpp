#include <cmath>

#include "PlayerTestSupport.h"

namespace playertest {
namespace {

using LookControllerTest = PlayerKitTest;

float WorldYaw(const kit::LookController& look) {
    return look.transform().EulerAngles().y;
}

TEST_F(LookControllerTest, ReinitialisingMakesTheTouchSensitivityTheOneInUse) {
    Rig r = LoadRig();
    r.look->touchSensitivity = 2.5f;
    EXPECT_FLOAT_EQ(r.look->sensitivity, 1.0f);
    r.look->ReinitSensitivity();
    EXPECT_FLOAT_EQ(r.look->sensitivity, 2.5f);
    r.locks->FeedLook(4.0f, 2.0f);
    world.Step();
    EXPECT_NEAR(r.look->yaw, 10.0f, 1e-4f);
    EXPECT_NEAR(r.look->pitch, -5.0f, 1e-4f);  // up
    EXPECT_NEAR(WorldYaw(*r.look), 10.0f, 1e-3f);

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
    r.locks->FeedLook(0.0f, 2.0f);
    world.Step();
    EXPECT_NEAR(r.look->pitch, 0.0f, 1e-4f);
}

TEST_F(LookControllerTest, SmoothingEasesAndSnapAppliesAtOnce) {
    Rig r = LoadRig();
    r.look->smooth = true;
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
    r.locks->FeedLook(0.0f, 500.0f);
    world.Step();
    EXPECT_FLOAT_EQ(r.look->pitch, r.look->minPitch);
    world.time.SetTimeScale(0.0f);
    r.locks->FeedLook(30.0f, 0.0f);
    world.Step();
    EXPECT_FLOAT_EQ(r.look->yaw, 0.0f);
}

}  // namespace
}  // namespace playertest
