#include "PlayerTestSupport.h"

#include "platform/kit/NpcPlayerTarget.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/NavService.h"

namespace playertest {
namespace {

using PlayerMoverTest = PlayerKitTest;

TEST_F(PlayerMoverTest, LockedMovementRunsForwardWhereTheViewFaces) {
    Rig r = LoadRig();
    r.look->yaw = 90.0f;  // +X
    r.look->Snap();
    r.locks->LockMove();
    r.locks->moveForward = 1.0f;
    world.RunSeconds(1.0);
    EXPECT_NEAR(r.player->transform().Position().x, r.mover->walkSpeed, 0.1f);
    EXPECT_NEAR(r.player->transform().Position().z, 0.0f, 1e-3f);
    // The player turns with the view, so its right is the view's right.
    EXPECT_NEAR(glm::dot(r.player->transform().Right(), math::Vector3{0, 0, -1}), 1.0f, 1e-4f);

    r.locks->sprintHold = true;
    const float x = r.player->transform().Position().x;
    world.RunSeconds(1.0);
    EXPECT_NEAR(r.player->transform().Position().x - x, r.mover->sprintSpeed, 0.1f);

    // The sprint flag alone, set at the end of every frame as the scripted walk does, runs too.
    r.locks->sprintHold = false;
    const float x2 = r.player->transform().Position().x;
    for (int i = 0; i < 60; ++i) {
        r.mover->sprint = true;
        world.Step();
    }
    EXPECT_NEAR(r.player->transform().Position().x - x2, r.mover->sprintSpeed, 0.1f);
    world.RunSeconds(1.0);
    EXPECT_NEAR(r.player->transform().Position().x - x2, r.mover->sprintSpeed + r.mover->walkSpeed, 0.2f);
}

TEST_F(PlayerMoverTest, FeetFollowTheGroundFallOverADropAndKeepHeightOverTheVoid) {
    Rig r = LoadRig();
    // A ledge: top at y 0 up to z 2, a floor 3 m lower beyond it.
    MakeWall("Ledge", {0.0f, -0.5f, -4.0f}, {10.0f, 1.0f, 12.0f});
    MakeWall("Floor", {0.0f, -3.5f, 10.0f}, {10.0f, 1.0f, 16.0f});
    r.locks->LockMove();
    world.Step();
    EXPECT_NEAR(r.player->transform().Position().y, 1.0f, 1e-3f);  // capsule centre 1 m over the top
    EXPECT_TRUE(r.mover->grounded);

    r.locks->moveForward = 1.0f;
    float widestFall = 0.0f;
    for (int i = 0; i < 120; ++i) {
        world.Step();
        widestFall = std::max(widestFall, r.mover->fallingDistance);
    }
    EXPECT_NEAR(r.player->transform().Position().y, -2.0f, 1e-3f);
    EXPECT_TRUE(r.mover->grounded);
    EXPECT_EQ(r.mover->fallingDistance, 0.0f);
    EXPECT_GT(widestFall, 2.5f);

    // Beyond the floor there is nothing below: the height stays.
    r.look->yaw = 0.0f;
    world.RunSeconds(3.0);
    EXPECT_GT(r.player->transform().Position().z, 20.0f);
    // Within the box's rounded edge, which the last ray over the floor may catch.
    EXPECT_NEAR(r.player->transform().Position().y, -2.0f, 0.05f);
    EXPECT_TRUE(r.mover->grounded);
}

// A 20 x 20 m floor with a wall along z = 0 from x = -10 to x = 6, on the navigation mesh only: the
// mover itself has to keep the player out of it.
TEST_F(PlayerMoverTest, TheMovementKeysCannotWalkThroughAWallOnTheNavigationMesh) {
    nav::NavService::Install(world, [](engine::World&, nav::BakeInput& in) {
        in.AddBox({0.0f, -0.1f, 0.0f}, {10.0f, 0.1f, 10.0f});
        in.AddBox({-2.0f, 1.5f, 0.0f}, {8.0f, 1.5f, 0.25f});
        return true;
    });
    struct Case {
        engine::Key key;
        float yaw;  // the view: forward (W) faces +Z at 0; strafing left (A) goes +Z when facing +X
    };
    for (const Case c : {Case{engine::Key::W, 0.0f}, Case{engine::Key::A, 90.0f}}) {
        SCOPED_TRACE(int(c.key));
        Rig r = LoadRig();
        r.locks->readKeyboard = true;
        r.player->transform().SetPosition({0.0f, 1.0f, -3.0f});
        r.look->yaw = c.yaw;
        r.look->Snap();
        world.input.Press(c.key);
        float furthest = -100.0f;
        for (int i = 0; i < 120; ++i) {
            world.Step();
            furthest = std::max(furthest, r.player->transform().Position().z);
        }
        world.input.Release(c.key);
        EXPECT_LT(furthest, -0.25f) << "held on the near side of the wall";
        EXPECT_GT(furthest, -1.0f) << "it did walk up to the wall";
        EXPECT_NEAR(r.player->transform().Position().y, 1.0f, 1e-3f) << "the height is the ground's business";
    }
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(PlayerMoverTest, TellsTheNpcsItsHeightStanceAndLean) {
    Rig r = LoadRig();
    EXPECT_EQ(kit::FindPlayerTarget(*r.player), static_cast<kit::IPlayerTarget*>(r.mover));
    EXPECT_FLOAT_EQ(r.mover->BodyHeight(), 2.0f);
    r.mover->crouched = true;
    EXPECT_TRUE(kit::ReadPlayerStance(*r.player).crouching);

    r.mover->leanAmt = 1.0f;
    world.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(r.mover->leanPos, r.mover->leanDistance);
    EXPECT_FLOAT_EQ(r.mover->leanObj->transform().LocalPosition().x, r.mover->leanDistance);
}

TEST_F(PlayerMoverTest, SightsZoomAndPlaceTheWeapon) {
    Rig r = LoadRig();
    engine::GameObject* weapons = r.pc->weaponObj.Get();
    const math::Vector3 rest = weapons->transform().LocalPosition();
    r.locks->readKeyboard = true;
    world.input.Press(engine::Key::Z);
    world.RunSeconds(0.5);
    EXPECT_TRUE(r.pc->zoomed);
    EXPECT_FLOAT_EQ(r.sights->currentFov, r.sights->zoomFov);
    r.locks->sprintHold = true;
    r.locks->moveForward = 1.0f;  // keyboard W is up, but sprinting wins over the sights
    world.input.Press(engine::Key::W);
    world.Step();
    EXPECT_FALSE(r.pc->zoomed);

    r.sights->jumpAmt = 0.05f;  // the camera's landing dip
    world.Step();
    EXPECT_NEAR(weapons->transform().LocalPosition().y, rest.y - 0.05f, 1e-5f);
}

TEST_F(PlayerMoverTest, OriginShifterBringsThePlayerBackAndNotesTheTime) {
    Rig r = LoadRig();
    auto* shifter = r.player->AddComponent<kit::OriginShifter>();
    shifter->threshold = 50.0f;
    Target* wall = MakeWall("Wall", {70.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    world.Step();
    EXPECT_LT(shifter->lastShiftTime, 0.0f);
    r.player->transform().SetPosition({60.0f, 1.0f, 0.0f});
    world.Step();
    EXPECT_NEAR(r.player->transform().Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(wall->transform().Position().x, 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(shifter->lastShiftTime, world.time.Now());
}

}  // namespace
}  // namespace playertest
