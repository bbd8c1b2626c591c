/*
 * Checks weapon changes, started by the SelectWeaponCo routine, by SelectNextWeapon or by the
 * switch button. A change puts the drawn weapon away, then makes the new one current and brings it
 * out, and that one can fire only once the change is over. The routines started here run on owner
 * and stop when its object is destroyed; running the world's clock moves them on.
 */
#include <string>

#include "PlayerTestSupport.h"

namespace playertest {
namespace {

using PlayerArsenalTest = PlayerKitTest;

TEST_F(PlayerArsenalTest, WeaponNumbersArePositionsAndOnlyTheCurrentWeaponIsOut) {
    Rig r = LoadRig();
    EXPECT_EQ(r.guns[0]->weaponNumber, 0);
    EXPECT_EQ(r.guns[1]->weaponNumber, 1);
    EXPECT_EQ(r.arsenal->CurrentGun(), r.guns[0]);
    EXPECT_TRUE(r.guns[0]->gameObject().ActiveSelf());
    EXPECT_FALSE(r.guns[1]->gameObject().ActiveSelf());
}

TEST_F(PlayerArsenalTest, SelectWeaponRoutinePutsAwayThenDrawsTheNumberedWeapon) {
    Rig r = LoadRig();
    engine::Coroutine co = owner->StartCoroutine(r.arsenal->SelectWeaponCo(1));
    // True before any step, because StartCoroutine runs the routine up to its first wait.
    EXPECT_TRUE(r.arsenal->IsSwitching());
    EXPECT_FALSE(r.guns[0]->CanFire());  // being put away
    // Still inside the 0.2 s put-away, so the old weapon must be the visible one.
    world.RunSeconds(0.15);
    EXPECT_TRUE(r.guns[0]->gameObject().ActiveSelf());
    EXPECT_FALSE(r.guns[1]->gameObject().ActiveSelf());
    world.RunSeconds(0.1);  // 0.2 s put away: the rifle is out but not ready
    EXPECT_FALSE(r.guns[0]->gameObject().ActiveSelf());
    EXPECT_TRUE(r.guns[1]->gameObject().ActiveSelf());
    EXPECT_EQ(r.arsenal->currentWeapon, 1);
    EXPECT_FALSE(r.guns[1]->CanFire());
    EXPECT_FALSE(co.IsFinished());
    // Brings the total to 0.6 s, by which time the draw must have ended as well.
    world.RunSeconds(0.35);
    EXPECT_TRUE(co.IsFinished());
    EXPECT_FALSE(r.arsenal->IsSwitching());
    EXPECT_TRUE(r.guns[1]->CanFire());
}

TEST_F(PlayerArsenalTest, SelectingTheDrawnWeaponEndsAtOnce) {
    Rig r = LoadRig();
    r.guns[1]->gameObject().SetActive(true);  // something left another weapon out
    engine::Coroutine co = owner->StartCoroutine(r.arsenal->SelectWeaponCo(0));
    // Finished within the StartCoroutine call itself, with no put-away or draw to wait for, yet
    // the stray weapon is still hidden.
    EXPECT_TRUE(co.IsFinished());
    EXPECT_FALSE(r.guns[1]->gameObject().ActiveSelf());
    EXPECT_TRUE(r.guns[0]->CanFire());
}

TEST_F(PlayerArsenalTest, BadWeaponNumbersChangeNothing) {
    Rig r = LoadRig();
    // The size of the set is the first number past the end, so it catches an off-by-one in the
    // range check.
    for (int n : {-1, int(r.guns.size()), 99}) {
        const int errors = world.log.ErrorCount();
        engine::Coroutine co = owner->StartCoroutine(r.arsenal->SelectWeaponCo(n));
        EXPECT_TRUE(co.IsFinished()) << n;
        EXPECT_EQ(world.log.ErrorCount() - errors, 1) << n;
        EXPECT_EQ(r.arsenal->currentWeapon, 0) << n;
        EXPECT_FALSE(r.arsenal->IsSwitching()) << n;
    }
    // Gives a change wrongly started by a bad number time to show itself.
    world.RunSeconds(1.0);
    EXPECT_TRUE(r.guns[0]->gameObject().ActiveSelf());
}

TEST_F(PlayerArsenalTest, OwnerGoneMidwayLeavesTheSetUsable) {
    Rig r = LoadRig();
    owner->StartCoroutine(r.arsenal->SelectWeaponCo(1));
    world.RunSeconds(0.1);
    // At 0.1 s the put-away is half done. The set must drop the switching state here, or weapon 0
    // could not fire.
    world.DestroyImmediate(&owner->gameObject());
    EXPECT_FALSE(r.arsenal->IsSwitching());
    EXPECT_TRUE(r.guns[0]->CanFire());
    world.RunSeconds(1.0);
    EXPECT_EQ(r.arsenal->currentWeapon, 0);  // the routine stopped before drawing
    r.arsenal->SelectNextWeapon();
    world.RunSeconds(1.0);
    EXPECT_EQ(r.arsenal->currentWeapon, 1);
    EXPECT_TRUE(r.guns[1]->CanFire());
}

TEST_F(PlayerArsenalTest, SwitchButtonDrawsTheNextWeaponWrappingRound) {
    Rig r = LoadRig();
    const int count = int(r.guns.size());
    ASSERT_GT(count, 1);
    // With two weapons the presses expect number 1 and then number 0.
    for (int press = 1; press <= count; ++press) {
        const int expected = press % count;  // the last press wraps round to the first
        buttons->switchPressed = true;
        world.Step();
        // Let go after one step so that one press makes one change; the second that follows
        // outlasts it.
        buttons->switchPressed = false;
        world.RunSeconds(1.0);
        EXPECT_EQ(r.arsenal->currentWeapon, expected);
        for (int g = 0; g < count; ++g)
            EXPECT_EQ(r.guns[std::size_t(g)]->gameObject().ActiveSelf(), g == expected) << press << " " << g;
    }
}

}  // namespace
}  // namespace playertest
