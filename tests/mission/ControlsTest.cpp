/*
 * Checks how pointer events on the touch buttons become a press that lasts one frame and a hold
 * that lasts until release, and how both reach the kit's InputLocks. Each test queues events by
 * frame number; a hook replays them in the Input phase, and a recorder then notes, during the
 * updates, what the buttons and the locks show. Tests that need the state inside a frame read the
 * recorder, because a press is already cleared when Step() returns. The remaining tests cover
 * numbering, hiding and binding by name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mission/Controls.h"
#include "mission/MissionTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"

namespace {

/// What the buttons and the kit's reader showed during one frame's updates.
struct Seen {
    bool pressed, held, locksPress, locksHold, locksNext;
};

/// Runs after the kit's reader and writes down what both show.
class Recorder : public engine::Component {
public:
    mission::Controls* controls = nullptr;
    kit::InputLocks* locks = nullptr;
    std::vector<Seen> frames;

protected:
    // Samples in the middle of the frame: after the Input phase has delivered the events and
    // before the end of the frame clears the presses.
    void Update() override {
        frames.push_back({controls->FireBtnPressed(), controls->FireBtnHeld(), locks->firePress,
                          locks->fireHold, locks->nextWeaponPress});
    }
};

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        // The log is captured without being echoed, as some tests provoke errors on purpose and
        // count them.
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        mission::RegisterTypes(world);
        engine::GameObject* buttons = world.CreateGameObject("Controls");
        // The order of creation sets the child order, and so the numbers EnableButton takes: 1
        // fire, 2 reload, 3 switch.
        for (const char* name : {"FireBtn", "ReloadBtn", "SwitchBtn"}) world.CreateGameObject(name, buttons);
        controls = buttons->AddComponent<mission::Controls>();
        locks = world.CreateGameObject("FPS Player")->AddComponent<kit::InputLocks>();
        // Without the keyboard, what the locks show can come only from the buttons.
        locks->readKeyboard = false;
        recorder = world.CreateGameObject("Recorder")->AddComponent<Recorder>();
        // Both pointers must be set before the first Step(), since Update() uses them without a
        // check.
        recorder->controls = controls;
        recorder->locks = locks;
        // The engine's pointer events arrive in the Input phase, before every update.
        world.AddFrameHook(engine::FramePhase::Input, [this] {
            // Looking up a frame that has no events adds an empty list, so the loop simply does
            // nothing.
            for (auto& e : pointerEvents[world.time.FrameCount()]) e();
        });
        // One step gets the new components going; dropping its record makes frames[0] the frame
        // that At(1) addresses.
        world.Step();
        recorder->frames.clear();
    }

    /// Queues pointer events for frame `frame` (counted from the next one, 1).
    void At(int frame, std::function<void()> event) {
        // The key is fixed when the event is queued, so queue everything before running frames.
        // Events for the same frame run in the order they were queued.
        pointerEvents[world.time.FrameCount() + frame].push_back(std::move(event));
    }
    void FireDown() { controls->FireBtn_OnPinterDown(); }
    void FireUp() { controls->FireBtn_OnPointerUp(); }

    engine::World world;
    mission::Controls* controls = nullptr;
    kit::InputLocks* locks = nullptr;
    Recorder* recorder = nullptr;
    std::map<std::int64_t, std::vector<std::function<void()>>> pointerEvents;
};

TEST_F(ControlsTest, TapWithinOneFramePressesForThatFrameOnly) {
    At(1, [this] {
        FireDown();
        FireUp();  // released in the same frame: the press stays for the frame
    });
    world.RunFrames(2);
    ASSERT_EQ(recorder->frames.size(), 2u);
    const Seen& tap = recorder->frames[0];
    EXPECT_TRUE(tap.pressed);
    EXPECT_FALSE(tap.held);
    EXPECT_TRUE(tap.locksPress);
    EXPECT_FALSE(tap.locksHold);
    const Seen& next = recorder->frames[1];
    EXPECT_FALSE(next.pressed || next.held || next.locksPress || next.locksHold);
}

TEST_F(ControlsTest, HoldingPressesInTheFirstFrameAndHoldsUntilRelease) {
    At(1, [this] { FireDown(); });
    At(4, [this] { FireUp(); });
    world.RunFrames(5);
    std::vector<bool> pressed, held;
    for (const Seen& s : recorder->frames) {
        pressed.push_back(s.pressed);
        held.push_back(s.held);
        EXPECT_EQ(s.locksPress, s.pressed);
        EXPECT_EQ(s.locksHold, s.held);
    }
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false, false}));
    // Release arrives in the Input phase of frame 4, ahead of that frame's updates, so the hold
    // shows in frames 1 to 3 only.
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_FALSE(controls->FireBtnPressed());  // cleared at the end of the frame, not later
}

TEST_F(ControlsTest, PressClearsAtTheEndOfTheFrameWhilePaused) {
    // With the time scale at 0 no game time passes, so the reset has to hang on the end of the
    // frame and not on a timer.
    world.time.SetTimeScale(0.0f);
    At(1, [this] { controls->ReloadBtn_OnPinterDown(); });
    world.Step();
    EXPECT_FALSE(controls->ReloadBtnPressed());
    EXPECT_TRUE(controls->ReloadBtnHeld());
    controls->ReloadBtn_OnPointerUp();
    EXPECT_FALSE(controls->ReloadBtnHeld());
}

TEST_F(ControlsTest, SwitchStillRequestsTheNextWeaponUnderTheFireLock) {
    locks->LockFire();
    At(1, [this] {
        FireDown();
        controls->SwitchBtn_OnPinterDown();
    });
    world.Step();
    ASSERT_EQ(recorder->frames.size(), 1u);
    // The lock acts in InputLocks, not in the button: the button still reports its press, while
    // the kit sees no fire but does see the weapon switch.
    EXPECT_TRUE(recorder->frames[0].pressed);
    EXPECT_FALSE(recorder->frames[0].locksPress);
    EXPECT_FALSE(recorder->frames[0].locksHold);
    EXPECT_TRUE(recorder->frames[0].locksNext);
}

TEST_F(ControlsTest, EnableButtonShowsAndHidesChildrenByOneBasedNumber) {
    controls->EnableButton(1, false);
    EXPECT_FALSE(controls->transform().GetChild(0)->gameObject().ActiveSelf());
    EXPECT_TRUE(controls->transform().GetChild(1)->gameObject().ActiveSelf());
    // Hides the third button directly, so that showing it by number has something to change.
    controls->transform().GetChild(2)->gameObject().SetActive(false);
    controls->EnableButton(3, true);
    EXPECT_TRUE(controls->transform().GetChild(2)->gameObject().ActiveSelf());
    // 0 and 4 lie just outside the valid 1 to 3. Each bad number logs one error and leaves the
    // buttons alone.
    for (int bad : {0, 4, -2}) {
        const int errors = world.log.ErrorCount();
        controls->EnableButton(bad, false);
        EXPECT_EQ(world.log.ErrorCount() - errors, 1) << bad;
    }
    // Starts at index 1 because the first button was hidden by the opening call.
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(controls->transform().GetChild(i)->gameObject().ActiveSelf());
}

TEST_F(ControlsTest, HidingTheButtonsReleasesThem) {
    At(1, [this] {
        FireDown();
        // A press whose frame-end reset is dropped with the object must not stick.
        controls->gameObject().SetActive(false);
    });
    world.Step();
    EXPECT_FALSE(controls->FireBtnPressed());
    EXPECT_FALSE(controls->FireBtnHeld());
    controls->FireBtn_OnPinterDown();  // no events reach hidden buttons; nothing sticks either
    EXPECT_FALSE(controls->FireBtnPressed());
    // Showing the buttons again must not bring back the hold from before they were hidden.
    controls->gameObject().SetActive(true);
    world.Step();
    EXPECT_FALSE(locks->fireHold);
}

TEST_F(ControlsTest, PointerMethodsAreBindableFromSceneData) {
    const engine::TypeInfo* info = world.types.Find("Controls");
    ASSERT_NE(info, nullptr);
    for (const char* m : {"FireBtn_OnPinterDown", "FireBtn_OnPointerUp", "ReloadBtn_OnPinterDown",
                          "ReloadBtn_OnPointerUp", "SwitchBtn_OnPinterDown", "SwitchBtn_OnPointerUp"})
        EXPECT_NE(info->FindMethod(m), nullptr) << m;
    // Calls through the type table with an empty argument, as a binding by name would. No frame
    // runs afterwards, so the press is still there to be seen.
    info->FindMethod("SwitchBtn_OnPinterDown")->invoke(*controls, engine::BoundArg{});
    EXPECT_TRUE(controls->SwitchBtnPressed());
    EXPECT_TRUE(controls->SwitchBtnHeld());
}

}  // namespace
