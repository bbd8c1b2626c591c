// The touch USE button: offered while the view's centre is on something the use key would act on,
// and giving the same orders as the key. The kit's player rig with the mission's own touch buttons.
#include "mission/Controls.h"
#include "mission/MissionTypes.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/player/PlayerTestSupport.h"

namespace {

using playertest::PlayerKitTest;
using playertest::Rig;
using playertest::Sergeant;

class UseBtnTest : public PlayerKitTest {
protected:
    UseBtnTest() { mission::RegisterTypes(world); }

    Rig Load() {
        nlohmann::json scene = RigScene();
        nlohmann::json buttons = nlohmann::json::array();
        for (const char* name : {"FireBtn", "ReloadBtn", "SwitchBtn", "UseBtn"})
            buttons.push_back({{"name", name}});
        for (nlohmann::json& object : scene["objects"])  // the game's buttons in place of the fake ones
            if (object.value("name", "") == "Controls")
                object = {{"name", "Controls"},
                          {"components", {{{"type", "Controls"}, {"useBtn", "/Controls/UseBtn"}}}},
                          {"children", buttons}};
        Rig r = LoadRig(scene);
        controls = world.Find("Controls")->GetComponent<mission::Controls>();
        roster = world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
        return r;
    }
    /// The button is shown (its object active) and the controls offer it.
    bool Offered() const { return controls->UseAvailable() && controls->useBtn->ActiveSelf(); }
    /// A tap on USE, as the widget's pointer events give it, and the frame that reads it.
    void TapUse() {
        controls->UseBtn_OnPinterDown();
        world.Step();
        controls->UseBtn_OnPointerUp();
        world.Step();
    }

    mission::Controls* controls = nullptr;
    kit::NpcRoster* roster = nullptr;
};

TEST_F(UseBtnTest, OfferedOnAFriendlySoldierInReachAndCommandsHimAsTheKeyDoes) {
    Rig r = Load();
    Sergeant* sarge = MakeSergeant({0.0f, 0.0f, 2.0f});
    Aim(r, {0.0f, 20.0f, 2.0f});  // the sky
    world.Step();
    EXPECT_FALSE(Offered());
    TapUse();
    EXPECT_EQ(sarge->commands, 0) << "a tap as the button goes away uses nothing";

    Aim(r, {0.0f, 1.2f, 2.0f});
    world.Step();
    EXPECT_TRUE(Offered());
    TapUse();
    EXPECT_EQ(sarge->commands, 1);
    EXPECT_FALSE(controls->UseBtnPressed()) << "one frame's press";

    // The scripted walk (crosshair off) and a dead player are offered nothing.
    r.pc->SetCrosshair(false);
    world.Step();
    EXPECT_FALSE(Offered());
    r.pc->SetCrosshair(true);
    world.Step();
    EXPECT_TRUE(Offered());
    r.pc->ApplyDamage({1000.0f});
    world.Step();
    EXPECT_FALSE(Offered());
}

TEST_F(UseBtnTest, OfferedOnASurfaceWhileSomeoneFollowsAndSendsTheFollowersThere) {
    Rig r = Load();
    Sergeant* mate = MakeSergeant({-3.0f, 0.0f, 0.0f});
    roster->Register(mate);
    MakeWall("Wall", {0.0f, 1.5f, 10.0f}, {8.0f, 3.0f, 0.2f});
    world.Step();
    EXPECT_FALSE(Offered()) << "no one to send";
    mate->followPlayer = true;
    world.Step();
    ASSERT_TRUE(Offered());
    TapUse();
    EXPECT_TRUE(mate->orderedMove);
    EXPECT_FALSE(mate->followPlayer);
    EXPECT_NEAR(mate->startPosition.z, 9.9f, 1e-3f) << "the point on the wall looked at";
    EXPECT_TRUE(Offered()) << "an ordered soldier can be sent again";
}

TEST_F(UseBtnTest, HidingTheButtonWhileHeldReleasesIt) {
    Rig r = Load();
    MakeSergeant({0.0f, 0.0f, 2.0f});
    Aim(r, {0.0f, 1.2f, 2.0f});
    world.Step();
    controls->UseBtn_OnPinterDown();
    world.Step();
    ASSERT_TRUE(controls->UseBtnHeld());
    Aim(r, {0.0f, 20.0f, 2.0f});
    world.Step();
    EXPECT_FALSE(Offered());
    EXPECT_FALSE(controls->UseBtnHeld());
}

}  // namespace
