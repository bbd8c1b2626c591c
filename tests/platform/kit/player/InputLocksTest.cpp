/*
 * Drives the per-frame input reading of a loaded player rig: fake touch buttons, simulated keys
 * and fed look amounts go in, and the fields of r.locks are checked after world.Step(). A press or
 * look amount reaches those fields only in the next step, while the Lock calls and
 * SetEnabled(false) clear them at once. Several tests also look at the guns, the current weapon
 * and the view, to show that a blocked input has no effect further on.
 */
#include <functional>
#include <map>
#include <string>

#include "PlayerTestSupport.h"
#include "platform/kit/InputLocks.h"

namespace playertest {
namespace {

using InputLocksTest = PlayerKitTest;

// Sets the held and the pressed flags together and leaves them set, so the buttons count as down
// in later steps until a test clears them.
void PressEverything(FakeButtons& b) {
    b.fireHeld = b.firePressed = b.reloadPressed = b.switchPressed = true;
}

TEST_F(InputLocksTest, FindsTheSceneTouchButtonsAtStart) {
    Rig r = LoadRig();
    EXPECT_EQ(r.locks->TouchButtons(), static_cast<kit::ITouchButtons*>(buttons));
}

TEST_F(InputLocksTest, SwitchedOffItReadsNothingAndTouchHasNoEffect) {
    Rig r = LoadRig();
    // Fed before the switch-off with no step in between, so the test covers look input still
    // pending at that moment as well as input fed while off.
    r.locks->FeedLook(5.0f, 0.0f);
    r.locks->SetEnabled(false);
    PressEverything(*buttons);
    r.locks->FeedLook(40.0f, 3.0f);
    world.RunFrames(30);
    EXPECT_FALSE(r.locks->fireHold);
    EXPECT_FALSE(r.locks->firePress);
    EXPECT_FALSE(r.locks->reloadPress);
    EXPECT_FALSE(r.locks->nextWeaponPress);
    EXPECT_EQ(r.locks->lookX, 0.0f);
    EXPECT_EQ(r.guns[0]->BulletsLeft(), 12);  // nothing fired
    EXPECT_EQ(r.arsenal->currentWeapon, 0);   // nothing switched
    EXPECT_FLOAT_EQ(r.look->yaw, 0.0f);       // nothing turned

    // Back on: the buttons are read in the next frame; the look fed while off is dropped.
    r.locks->SetEnabled(true);
    // Only the switch button is let go: turning the reading back on then starts no weapon change,
    // while the fire button, still down, must be picked up by the next step.
    buttons->switchPressed = false;
    world.Step();
    EXPECT_TRUE(r.locks->fireHold);
    EXPECT_TRUE(r.locks->firePress);
    EXPECT_EQ(r.locks->lookX, 0.0f);
}

TEST_F(InputLocksTest, SwitchingOffReleasesHeldInputs) {
    Rig r = LoadRig();
    buttons->fireHeld = true;
    world.Step();
    ASSERT_TRUE(r.locks->fireHold);
    // The lock has to come before the write, because LockMove zeroes the move inputs. The 1.0
    // written after it belongs to the script, and switching off must leave it alone while clearing
    // fireHold.
    r.locks->LockMove();
    r.locks->moveForward = 1.0f;  // the scripted walk's
    r.locks->SetEnabled(false);
    EXPECT_FALSE(r.locks->fireHold);
    EXPECT_EQ(r.locks->moveForward, 1.0f);
}

TEST_F(InputLocksTest, FireLockLeavesFireInputsAndStillReadsReloadAndSwitch) {
    Rig r = LoadRig();
    buttons->fireHeld = buttons->firePressed = true;
    world.Step();
    ASSERT_TRUE(r.locks->fireHold);
    // The button stays down throughout, so the zeros checked next come from the lock itself,
    // before any step has run.
    r.locks->LockFire();
    EXPECT_FALSE(r.locks->fireHold);
    EXPECT_FALSE(r.locks->firePress);
    world.RunFrames(5);
    EXPECT_FALSE(r.locks->fireHold);
    r.locks->firePress = true;  // whatever else writes them is kept too
    world.Step();
    EXPECT_TRUE(r.locks->firePress);
    // Cleared by hand, because under the lock the reading would leave the flag set for the steps
    // that follow.
    r.locks->firePress = false;

    // The step before the lock ran with the fire button down and may have used rounds, so the
    // magazine is set to a known count for the check below.
    r.guns[0]->SetBulletsLeft(12);
    buttons->switchPressed = true;
    world.Step();
    // Down for a single step, so the second that follows holds one weapon change. nextWeaponPress
    // still shows that step's reading until the next step.
    buttons->switchPressed = false;
    EXPECT_TRUE(r.locks->nextWeaponPress);
    world.RunSeconds(1.0);
    EXPECT_EQ(r.arsenal->currentWeapon, 1);  // switching works under the fire lock
    EXPECT_EQ(r.guns[0]->BulletsLeft(), 12);
    EXPECT_EQ(r.guns[1]->BulletsLeft(), 30);  // firing does not

    r.locks->UnlockFire();
    EXPECT_FALSE(r.locks->fireHold);  // unlocking only clears the lock
    world.Step();
    EXPECT_TRUE(r.locks->fireHold);
}

TEST_F(InputLocksTest, LocksZeroTheirInputsAndUnlocksOnlyClearTheLock) {
    Rig r = LoadRig();
    r.locks->FeedLook(3.0f, 4.0f);
    world.Step();
    ASSERT_EQ(r.locks->lookX, 3.0f);
    r.locks->LockLook();
    EXPECT_EQ(r.locks->lookX, 0.0f);
    EXPECT_EQ(r.locks->lookY, 0.0f);
    // If this were stored instead of dropped, lookX would read 9 in the step after UnlockLook.
    r.locks->FeedLook(9.0f, 9.0f);
    world.Step();
    EXPECT_EQ(r.locks->lookX, 0.0f);  // ignored while locked
    r.locks->UnlockLook();
    world.Step();
    EXPECT_EQ(r.locks->lookX, 0.0f);  // and not kept for later

    // Written directly with no step before the lock, so the zeros below can come only from
    // LockMove.
    r.locks->moveForward = r.locks->moveSideways = 0.7f;
    r.locks->LockMove();
    EXPECT_EQ(r.locks->moveForward, 0.0f);
    EXPECT_EQ(r.locks->moveSideways, 0.0f);
    r.locks->moveForward = 1.0f;
    r.locks->sprintHold = true;
    world.RunFrames(3);
    EXPECT_EQ(r.locks->moveForward, 1.0f);  // the reading leaves it to the scripted walk
    r.locks->UnlockMove();
    EXPECT_EQ(r.locks->moveForward, 1.0f);
    // No move key is held, so the first unlocked reading overwrites the script's 1.0 with 0.
    world.Step();
    EXPECT_EQ(r.locks->moveForward, 0.0f);  // the player's own input again
    EXPECT_TRUE(r.locks->sprintHold);       // never touched by the reading
}

TEST_F(InputLocksTest, KeyboardFeedsTheSameInputs) {
    Rig r = LoadRig();
    r.locks->readKeyboard = true;
    world.input.Press(engine::Key::W);
    world.input.Press(engine::Key::F);
    world.Step();
    EXPECT_EQ(r.locks->moveForward, 1.0f);
    EXPECT_TRUE(r.locks->fireHold);
    EXPECT_TRUE(r.locks->firePress);
    // F is still down, so this shows that the fire lock covers the keyboard as well as the touch
    // buttons.
    r.locks->LockFire();
    world.Step();
    EXPECT_FALSE(r.locks->fireHold);
}

TEST_F(InputLocksTest, WithGameTimeFrozenNoKeyOrButtonActs) {
    Rig r = LoadRig();
    r.locks->readKeyboard = true;
    // Frozen only after LoadRig, because the player's start sets the time scale back to 1.
    world.time.SetTimeScale(0.0f);  // the pause overlay, or a message, is up
    for (engine::Key k :
         {engine::Key::F, engine::Key::R, engine::Key::Q, engine::Key::E, engine::Key::Space}) {
        world.input.Press(k);
        world.Step();
        EXPECT_FALSE(r.locks->firePress || r.locks->fireHold || r.locks->reloadPress ||
                     r.locks->nextWeaponPress || r.locks->usePress || r.locks->jumpPress)
            << int(k);
        // Released and stepped before the next key, so each key is tried alone.
        world.input.Release(k);
        world.Step();
    }
    PressEverything(*buttons);
    world.RunFrames(10);
    EXPECT_EQ(r.guns[0]->BulletsLeft(), 12) << "nothing fired";
    EXPECT_EQ(r.arsenal->currentWeapon, 0) << "nothing switched";

    world.time.SetTimeScale(1.0f);  // resumed, the button still down
    world.Step();
    EXPECT_TRUE(r.locks->fireHold);
}

TEST_F(InputLocksTest, EveryListedKeyGivesItsAction) {
    // The pause screen lists these; a key named there must be the one the reading takes.
    Rig r = LoadRig();
    r.locks->readKeyboard = true;
    // Maps the action names used by kit::Bindings() to the input field each one should set. The
    // lambdas capture the rig by reference, so they return the field's value at the time of the
    // call.
    const std::map<std::string, std::function<bool()>> reads = {
        {"FIRE", [&] { return r.locks->firePress; }},
        {"AIM", [&] { return r.locks->zoomHold; }},
        {"RELOAD", [&] { return r.locks->reloadPress; }},
        {"SWITCH WEAPON", [&] { return r.locks->nextWeaponPress; }},
        {"USE / ORDER", [&] { return r.locks->usePress; }},
        {"JUMP", [&] { return r.locks->jumpPress; }},
        {"SPRINT", [&] { return r.locks->sprintKey; }},
    };
    // Guards against a hollow pass: an action missing from Bindings(), or spelt differently there,
    // is never looked up in the loop and would otherwise go unnoticed.
    std::size_t checked = 0;
    for (const kit::Binding& b : kit::Bindings()) {
        SCOPED_TRACE(b.action);
        EXPECT_NE(std::string(b.keys), "");
        EXPECT_NE(std::string(b.pad), "");
        const auto read = reads.find(b.action);
        if (read == reads.end()) continue;  // moves, look and pause are read elsewhere
        world.input.Press(b.key);
        world.Step();
        EXPECT_TRUE(read->second());
        world.input.Release(b.key);
        world.Step();
        ++checked;
    }
    EXPECT_EQ(checked, reads.size()) << "every action above is listed";
}

}  // namespace
}  // namespace playertest
