// The use button: a friendly soldier in view, close enough and following on use, is commanded once
// per press; nothing else is.
#include "PlayerTestSupport.h"
#include "platform/kit/NpcRoster.h"

namespace playertest {
namespace {

using UseButtonTest = PlayerKitTest;

// The soldier stands two metres ahead with the helper's defaults, faction 1 and following on use,
// so the key itself is what is being tested.
TEST_F(UseButtonTest, TheKeyCommandsAFriendlySoldierInViewOncePerPress) {
    // Keyboard reading is switched on in the rig's input locks because this test goes through the
    // key and not through a direct call to Use.
    Rig rig = LoadRig(RigScene({{"FPS Player:InputLocks.readKeyboard", true}}));
    Sergeant* sarge = MakeSergeant({0.0f, 0.0f, 2.0f});
    world.Step();
    world.input.Press(engine::Key::E);
    // Code that read the key as held instead of newly pressed would count up to five commands
    // here.
    world.RunFrames(5);  // held: one press
    world.input.Release(engine::Key::E);
    world.Step();
    EXPECT_EQ(sarge->commands, 1);
    ASSERT_NE(rig.pc, nullptr);
}

// Each case after the first changes what the friendly one has right: faction, the follow flag,
// distance, a clear view or direction. The offer, the returned soldier and the command count must
// all agree.
TEST_F(UseButtonTest, OnlyAFriendlyFollowerInReachWithNothingInBetween) {
    struct Case {
        const char* name;
        math::Vector3 at;
        int faction;
        bool followOnUse;
        bool wall;
        bool commanded;
    };
    // The side case lies about 72 degrees off straight ahead, since its x is 3 and its z is 1.
    const std::vector<Case> cases = {
        {"FriendlyClose", {0, 0, 2}, 1, true, false, true},
        {"Hostile", {0, 0, 2}, 2, true, false, false},
        {"NotFollowingOnUse", {0, 0, 2}, 1, false, false, false},
        {"TooFar", {0, 0, 5}, 1, true, false, false},
        {"BehindAWall", {0, 0, 2.5f}, 1, true, true, false},
        {"OffToTheSide", {3, 0, 1}, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = LoadRig();
        Sergeant* sarge = MakeSergeant(c.at, c.faction, c.followOnUse);
        // The wall spans z 1.1 to 1.3, and the soldier's body at 2.5 with radius 0.5 starts at
        // 2.0, so the wall lies wholly in front of him.
        if (c.wall) MakeWall("Wall", {0.0f, 1.5f, 1.2f}, {4.0f, 3.0f, 0.2f});
        world.Step();
        EXPECT_EQ(rig.pc->WhatUseWouldDo() == kit::PlayerCharacter::UseTarget::Soldier, c.commanded)
            << "what the USE button is offered for";
        kit::NpcBrain* used = rig.pc->Use();
        EXPECT_EQ(used != nullptr, c.commanded);
        EXPECT_EQ(sarge->commands, c.commanded ? 1 : 0);
        // The command count is read before this, because the pointer to the soldier dangles
        // afterwards.
        world.DestroyImmediate(&sarge->gameObject());
        if (engine::GameObject* w = world.Find("Wall")) world.DestroyImmediate(w);
    }
}

// Use on a wall or the ground sends the followers there (the roster's group move order), by the key
// as by the use call; only a surface of those layers within the order range, seen past nothing else.
TEST_F(UseButtonTest, UseOnASurfaceSendsTheFollowersToTheSpotLookedAt) {
    struct Case {
        const char* name;
        math::Vector3 wallAt;
        int layer;
        bool npcInTheWay;
        bool ordered;
    };
    const std::vector<Case> cases = {
        {"WallAhead", {0, 1.5f, 10}, 0, false, true},
        {"GroundLayer", {0, 1.5f, 10}, 10, false, true},
        {"BeyondTheOrderRange", {0, 1.5f, 70}, 0, false, false},
        {"OtherLayer", {0, 1.5f, 10}, 5, false, false},
        {"AHostileSoldierInFront", {0, 1.5f, 10}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = LoadRig(RigScene({{"FPS Player:InputLocks.readKeyboard", true}}));
        auto* roster = world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
        // The follower stands three metres to the side, so he is sent to the spot and is not
        // himself the thing looked at.
        Sergeant* follower = MakeSergeant({-3.0f, 0.0f, 0.0f});
        follower->followPlayer = true;
        roster->Register(follower);
        Target* wall = MakeWall("Wall", c.wallAt, {8.0f, 3.0f, 0.2f});
        wall->gameObject().SetLayer(c.layer);
        if (c.npcInTheWay) MakeSergeant({0.0f, 0.0f, 5.0f}, 2);
        world.Step();
        // The offer is checked before the key goes down, because a carried out order clears
        // followPlayer and would leave nobody to send.
        EXPECT_EQ(rig.pc->WhatUseWouldDo() == kit::PlayerCharacter::UseTarget::Surface, c.ordered);
        world.input.Press(engine::Key::E);
        world.Step();
        world.input.Release(engine::Key::E);
        world.Step();
        EXPECT_EQ(follower->orderedMove, c.ordered);
        EXPECT_EQ(follower->followPlayer, !c.ordered);
        if (c.ordered) {
            // The wall is 0.2 thick and centred at z 10, so its near face is at 9.9. The order
            // overwrites startPosition with that point.
            EXPECT_NEAR(follower->startPosition.z, c.wallAt.z - 0.1f, 1e-3f) << "the point on the wall";
        }
        EXPECT_EQ(follower->commands, 0);
    }
}

TEST_F(UseButtonTest, ASurfaceIsOfferedOnlyWhileThereIsAFollowerToSend) {
    Rig rig = LoadRig();
    auto* roster = world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
    Sergeant* mate = MakeSergeant({-3.0f, 0.0f, 0.0f});
    roster->Register(mate);
    MakeWall("Wall", {0.0f, 1.5f, 10.0f}, {8.0f, 3.0f, 0.2f});
    world.Step();
    EXPECT_EQ(rig.pc->WhatUseWouldDo(), kit::PlayerCharacter::UseTarget::None) << "nobody follows";
    mate->followPlayer = true;
    // No frame runs between the flag change and this question, so the answer must come from the
    // follower's present state.
    EXPECT_EQ(rig.pc->WhatUseWouldDo(), kit::PlayerCharacter::UseTarget::Surface);
    mate->leadPlayer = true;  // a guide goes its own way
    EXPECT_EQ(rig.pc->WhatUseWouldDo(), kit::PlayerCharacter::UseTarget::None);
}

}  // namespace
}  // namespace playertest
