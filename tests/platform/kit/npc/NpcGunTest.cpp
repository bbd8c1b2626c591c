/*
 * Checks the shots an NPC fires: where the ray starts and lands, what stops it, how a burst is
 * timed and how far shots scatter. The gun sits on the shooter's own object and takes its aim from
 * the brain there: eyeHeight for the start, lastVisibleTargetPosition for the direction and
 * searchMask for the layers it can meet. Results are read back from the hits noted by a player
 * double or from the hit points of a second NPC.
 */
#include <cmath>

#include "NpcTestSupport.h"

namespace npctest {
namespace {

using kit::NpcGun;

class NpcGunTest : public KitNpcTest {
protected:
    void SetUp() override {
        shooter = MakeNpc("Shooter", {}, 2);
        gun = shooter->gameObject().AddComponent<NpcGun>();
        gun->damage = 7.0f;
        // Without scatter the points and directions of a shot can be compared with exact numbers.
        // The scatter test sets its own spread.
        gun->spread = 0.0f;
    }
    /// Aims the shooter at a point `z` metres ahead at its own eye height.
    void AimAhead(float z, float x = 0.0f) {
        // The shooter stands at the origin, so a target at its eye height makes the ray run level.
        shooter->lastVisibleTargetPosition = {x, shooter->eyeHeight, z};
    }

    TestBrain* shooter = nullptr;
    NpcGun* gun = nullptr;
};

TEST_F(NpcGunTest, HitsThePlayerAtTheAimPointFromTheEyeHeight) {
    PlayerDouble* player = MakePlayer({0.0f, 0.0f, 10.0f});
    AimAhead(10.0f);
    gun->Fire();
    ASSERT_EQ(player->hits.size(), 1u);
    const kit::DamageInfo& hit = player->hits[0];
    EXPECT_FLOAT_EQ(hit.amount, 7.0f);
    // A hit zone reports headshots only for player hits, so an NPC's shot must not carry this
    // mark.
    EXPECT_FALSE(hit.fromPlayer);
    EXPECT_FALSE(hit.explosive);
    EXPECT_EQ(hit.source, &shooter->gameObject());
    // The ray left the eye point level and met the capsule's front at eye height.
    EXPECT_NEAR(hit.point.y, 1.6f, 1e-3f);
    // The player stands at z = 10, so a front at 9.6 means a capsule radius of 0.4.
    EXPECT_NEAR(hit.point.z, 9.6f, 1e-3f);
    EXPECT_NEAR(hit.direction.z, 1.0f, 1e-5f);
    EXPECT_EQ(gun->ShotsFired(), 1);
}

TEST_F(NpcGunTest, WallsBlockOnlyOnLayersOfTheSearchMask) {
    struct Case {
        const char* name;
        int wallLayer;
        bool playerHit;
        // Defaults to false, so only the row about trigger volumes has to give it.
        bool trigger = false;
    };
    const std::vector<Case> cases = {
        {"level geometry", kLevelLayer, false},
        {"ground and props", 10, false},
        {"ignore-ray-cast layer", kIgnoreRaycastLayer, true},
        {"a layer outside the mask", 5, true},
        // A wave volume on the level layer: the sight looks through it, and so do the bullets.
        {"a trigger volume", kLevelLayer, true, true},
    };
    PlayerDouble* player = MakePlayer({0.0f, 0.0f, 10.0f});
    AimAhead(10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* wall = MakeWall("Wall", {0.0f, 1.5f, 5.0f}, {4.0f, 3.0f, 0.2f}, c.wallLayer);
        wall->GetComponent<physics::BoxCollider>()->isTrigger = c.trigger;
        player->hits.clear();
        gun->Fire();
        EXPECT_EQ(player->hits.size(), c.playerHit ? 1u : 0u);
        // The wall must be gone before the next case, or it would still block that case's shot.
        world.DestroyImmediate(wall);
    }

    // Nothing stands in the way now, so a miss can only come from the mask.
    shooter->searchMask = 1u << kLevelLayer;  // the player's layer is not in it
    player->hits.clear();
    gun->Fire();
    EXPECT_TRUE(player->hits.empty());
}

TEST_F(NpcGunTest, LooksThroughItsOwnBodyAndPrefersTheHitZoneInsideAnNpcBody) {
    // The shooter's own head zone sits right on the line of fire.
    AddZone(*shooter, "OwnHead", {0.0f, 1.6f, 0.3f}, 0.15f, 1.0f);
    // The head zone turns 7 damage into 21, so a loss of 21 tells a hit on the zone from a hit on
    // the body, which costs 7.
    TestBrain* enemy = MakeNpc("Enemy", {0.0f, 0.0f, 12.0f}, 1, 100.0f);
    AddZone(*enemy, "Head", {0.0f, 1.6f, 0.0f}, 0.15f, 3.0f);
    AimAhead(12.0f);
    gun->Fire();
    EXPECT_FLOAT_EQ(shooter->GetComponent<kit::NpcHealth>()->hitPoints, 100.0f);
    EXPECT_FLOAT_EQ(enemy->GetComponent<kit::NpcHealth>()->hitPoints, 100.0f - 21.0f)
        << "through the head zone";

    // Aimed at the chest, where no zone is, the body takes the plain damage.
    shooter->lastVisibleTargetPosition = {0.0f, 1.0f, 12.0f};
    // Start and target are both lowered to 1.0 to keep the ray level. The head zone reaches down
    // only to 1.6 - 0.15 = 1.45, so the shot passes beneath it.
    shooter->eyeHeight = 1.0f;
    gun->Fire();
    EXPECT_FLOAT_EQ(enemy->GetComponent<kit::NpcHealth>()->hitPoints, 100.0f - 21.0f - 7.0f);
}

TEST_F(NpcGunTest, BurstFiresItsShotsApartInGameTime) {
    PlayerDouble* player = MakePlayer({0.0f, 0.0f, 10.0f});
    gun->burstShots = 3;
    gun->burstInterval = 0.1f;
    AimAhead(10.0f);
    gun->Fire();
    EXPECT_EQ(player->hits.size(), 1u) << "the first shot goes inside the call";
    EXPECT_TRUE(gun->IsFiring());
    // Just past the 0.1 s interval, so the second shot is due. The next 0.1 s brings the time to
    // 0.21 and lets the third one go.
    world.RunSeconds(0.11);
    EXPECT_EQ(player->hits.size(), 2u);
    world.RunSeconds(0.1);
    EXPECT_EQ(player->hits.size(), 3u);
    EXPECT_FALSE(gun->IsFiring());
    // Long enough for several more shots at this interval, so the count shows that the burst ends
    // at three.
    world.RunSeconds(0.5);
    EXPECT_EQ(player->hits.size(), 3u);
}

TEST_F(NpcGunTest, ShotsScatterWithinTheSpreadCone) {
    // The wall is 0.2 thick and centred at z = 20, so its front face lies at 19.9. A 5 degree cone
    // is about 1.74 m wide in radius there, well inside the 40 m wall.
    engine::GameObject* wall = MakeWall("Wall", {0.0f, 1.6f, 20.0f}, {40.0f, 40.0f, 0.2f}, kLevelLayer);
    wall->AddComponent<PlayerDouble>();  // a damageable wall, so the hits can be read back
    auto* target = wall->GetComponent<PlayerDouble>();
    gun->spread = 5.0f;
    AimAhead(20.0f);
    // No game time passes between the calls, and each one must still land a shot at once.
    for (int i = 0; i < 60; ++i) gun->Fire();
    ASSERT_EQ(target->hits.size(), 60u);
    float largest = 0.0f;
    for (const auto& h : target->hits) {
        const float off = std::hypot(h.point.x, h.point.y - 1.6f);
        largest = std::max(largest, off);
        EXPECT_LE(off, std::tan(5.0f * math::kDeg2Rad) * 19.9f + 1e-3f);
    }
    // The limit above would also hold if every shot flew straight, so at least one has to land
    // clearly off the centre.
    EXPECT_GT(largest, 0.3f) << "the spread is used";
}

TEST_F(NpcGunTest, DisabledOrBrainlessGunDoesNotFire) {
    PlayerDouble* player = MakePlayer({0.0f, 0.0f, 10.0f});
    AimAhead(10.0f);
    gun->burstShots = 3;
    gun->Fire();
    // Two shots of the burst are still due, and the half second below would be enough for both.
    gun->SetEnabled(false);
    world.RunSeconds(0.5);
    EXPECT_EQ(player->hits.size(), 1u) << "switching off ends the burst";
    gun->Fire();
    EXPECT_EQ(player->hits.size(), 1u);

    // This object has no brain to take an aim from. The gun must say so in the log and not fire.
    auto* loose = Make("Loose")->AddComponent<NpcGun>();
    loose->Fire();
    EXPECT_TRUE(world.log.Contains("no NpcBrain", true));
}

TEST_F(NpcGunTest, PlaysItsSoundAndShowsItsFlashPerShot) {
    const audio::AudioClip* bang = Clip(200.0f);
    engine::GameObject* flash = Make("Flash", {}, &shooter->gameObject());
    gun->fireSound = bang;
    gun->muzzleFlash = flash;
    gun->muzzleFlashTime = 0.05f;
    AimAhead(10.0f);
    gun->Fire();
    EXPECT_EQ(PlayedCount(bang), 1);
    EXPECT_TRUE(flash->ActiveSelf());
    // Twice the flash time of 0.05 s, so the flash must be hidden again.
    world.RunSeconds(0.1);
    EXPECT_FALSE(flash->ActiveSelf());
}

}  // namespace
}  // namespace npctest
