// Attack and shooting: the shot cycle with the animator and with clips, the range and angle gates,
// giving up on range and on the search time, hunters, hearing, the level-start grace, alerts and taunts.
#include <cmath>

#include "NpcArena.h"

namespace npctest {

class Attack : public NpcArena {
public:
    /// Seconds of game time between the gun's successive shots over `seconds`.
    std::vector<double> ShotGaps(npc::AI& ai, double seconds) {
        std::vector<double> times;
        int shots = ai.NpcGunComponent->ShotsFired();
        const int frames = int(std::ceil(seconds / world.FixedStep()));
        for (int i = 0; i < frames; ++i) {
            world.Step();
            if (ai.NpcGunComponent->ShotsFired() != shots) {
                shots = ai.NpcGunComponent->ShotsFired();
                times.push_back(world.time.GameTimeExact());
            }
        }
        std::vector<double> gaps;
        for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }
    /// A soldier facing the player 8 m ahead, who takes no real harm.
    npc::AI* Duel(const NpcOptions& o) {
        Floor();
        Roster();
        MakePlayer({0, 0, 8});
        rig.character->maximumHitPoints = 1e6f;
        rig.character->SetHitPoints(1e6f);
        npc::AI* ai = MakeNpc("Shooter", {0, 0, 0}, o);
        ai->NpcGunComponent->damage = 1.0f;
        return ai;
    }
};

TEST_F(Attack, WithTheAnimatorAShotComesEveryOneToOneAndThreeQuarterSeconds) {
    NpcOptions o;
    o.useAnimator = true;
    npc::AI* ai = Duel(o);
    anim::Animator* animator = ai->AnimatorComponent.Get();
    ASSERT_NE(animator, nullptr);

    // Inside a shot cycle the pose is "Attacking", and standing still does not turn it to idle.
    ASSERT_TRUE(RunUntil([&] { return !ai->attackFinished; }, 4.0));
    EXPECT_TRUE(animator->GetBool("Attacking"));
    EXPECT_FALSE(animator->GetBool("Idle"));
    ai->SetSpeed(0.0f);
    EXPECT_FALSE(animator->GetBool("Idle"));
    EXPECT_TRUE(animator->GetBool("Attacking"));
    EXPECT_EQ(ai->stepInterval, -1.0f);

    const std::vector<double> gaps = ShotGaps(*ai, 20.0);
    ASSERT_GE(gaps.size(), 10u);
    double lo = 10, hi = 0;
    for (double g : gaps) {
        EXPECT_GE(g, 1.0 - 1e-6);
        EXPECT_LE(g, 1.75 + 3.0 / 60.0 + 1e-6);  // each of the three waits ends on a frame
        lo = std::min(lo, g);
        hi = std::max(hi, g);
    }
    EXPECT_GT(hi - lo, 0.2);  // the random hold varies
    EXPECT_LT(ai->attackTime, Now() + 2.0f + 1e-4f);
    EXPECT_GT(ai->attackTime, Now());  // held still for 2 s after every shot
}

TEST_F(Attack, WithClipsTheFiringClipsLengthIsAddedToTheHold) {
    NpcOptions o;
    o.configure = [](npc::AI& ai) { ai.randShotDelay = 0.25f; };
    npc::AI* ai = Duel(o);
    ASSERT_TRUE(RunUntil([&] { return !ai->attackFinished; }, 4.0));
    EXPECT_TRUE(ai->AnimationComponent->IsPlaying("Shoot"));
    // Raise 0.35, hold 0.5 (clip) + 0.35 + [0, 0.25], then the 0.3 wait.
    const std::vector<double> gaps = ShotGaps(*ai, 20.0);
    ASSERT_GE(gaps.size(), 8u);
    for (double g : gaps) {
        EXPECT_GE(g, 1.5 - 1e-6);
        EXPECT_LE(g, 1.75 + 3.0 / 60.0 + 1e-6);
    }
}

TEST_F(Attack, AtExactlyTheShootingRangeTheNpcStopsAndTurnsButHoldsFire) {
    NpcOptions o;
    o.configure = [](npc::AI& ai) {
        ai.shootRange = 1.0f;  // no shot while it settles
        ai.runSpeed = 0.0f;    // and no chase either: it stays where it is
        ai.walkSpeed = 0.0f;
    };
    npc::AI* ai = Duel(o);
    ASSERT_TRUE(RunUntil([&] { return ai->targetVisible; }, 3.0));
    Run(1.0);
    ASSERT_EQ(ai->NpcGunComponent->ShotsFired(), 0);
    const float d = glm::distance(ai->transform().Position(), rig.object->transform().Position());
    ai->shootRange = d;
    Run(4.0);
    EXPECT_EQ(ai->NpcGunComponent->ShotsFired(), 0);
    EXPECT_TRUE(ai->targetVisible);
    EXPECT_EQ(ai->agent->speed, 0.0f);
    EXPECT_LT(Ground(ai->transform().Position(), {0, 0, 0}), 0.2f);

    ai->shootRange = std::nextafter(d, 100.0f);
    ASSERT_TRUE(RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > 0; }, 2.0));
}

TEST_F(Attack, ATargetOffToTheSideIsFiredAtOnlyOnceTurnedTowards) {
    NpcOptions o;
    o.yaw = -70.0f;
    npc::AI* ai = Duel(o);
    float angleAtShot = -1.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!ai->attackFinished) {
                math::Vector3 dir = ai->lastVisibleTargetPosition - ai->EyePoint();
                dir.y = 0.0f;
                angleAtShot = math::Angle(dir, ai->transform().Forward());
                return true;
            }
            return false;
        },
        5.0));
    EXPECT_LT(angleAtShot, ai->shootAngle + 0.5f);
    EXPECT_GT(ai->transform().EulerAngles().y, -1.0f);
}

TEST_F(Attack, ATargetBeyondTheRangeIsGivenUpAtOnce) {
    NpcOptions o;
    o.configure = [](npc::AI& ai) { ai.attackRange = 15.0f; };
    npc::AI* ai = Duel(o);
    ASSERT_TRUE(RunUntil([&] { return ai->targetVisible; }, 3.0));
    Run(0.5);
    rig.PlaceFeet({0, 0, 20});
    ASSERT_TRUE(RunUntil([&] { return !ai->target; }, 2.2));  // at the iteration after the shot cycle
    EXPECT_EQ(ai->speedAmt, ai->walkSpeed);  // the 2 s hold after its last shot keeps the guard still
    Run(2.0);
    EXPECT_FALSE(ai->target);
    EXPECT_LT(Ground(ai->transform().Position(), {0, 0, 0}), 2.5f);
}

TEST_F(Attack, ALostTargetIsSearchedForSixSecondsThenGivenUpAndTheAlertComesAgain) {
    Floor();
    Roster();
    MakePlayer({0, 0, 8});
    rig.character->maximumHitPoints = 1e6f;
    rig.character->SetHitPoints(1e6f);
    const audio::AudioClip* alert = Sound("Alert");
    NpcOptions o;
    o.configure = [&](npc::AI& ai) {
        ai.alertSnds = {alert};
        ai.shootRange = 1.0f;
    };
    npc::AI* ai = MakeNpc("Seeker", {0, 0, 0}, o);
    ASSERT_TRUE(RunUntil([&] { return ai->targetVisible; }, 3.0));
    EXPECT_EQ(Played(alert), 1);
    EXPECT_TRUE(ai->alertTaunt);

    // A wall across the whole floor: the player cannot be reached nor seen.
    engine::GameObject* wall = Wall({0, 0, 4}, {80.0f, 4.0f, 0.4f});
    ASSERT_TRUE(nav::NavService::Of(world).Rebake());
    ASSERT_TRUE(RunUntil([&] { return !ai->targetVisible; }, 2.0));
    const float lastSeen = ai->timeout - 6.0f;
    ASSERT_TRUE(RunUntil([&] { return !ai->alertTaunt; }, 8.0));
    EXPECT_NEAR(Now(), lastSeen + 6.0f, 0.35f);
    EXPECT_FALSE(ai->heardPlayer);
    EXPECT_FALSE(ai->target);
    EXPECT_EQ(Played(alert), 1);

    world.DestroyImmediate(wall);
    ASSERT_TRUE(nav::NavService::Of(world).Rebake());
    ASSERT_TRUE(RunUntil([&] { return ai->targetVisible; }, 3.0));
    EXPECT_EQ(Played(alert), 2);
}

TEST_F(Attack, AHunterNeverGivesUpOnRangeNorOnTheSearchTime) {
    Floor(60.0f);
    Roster();
    MakePlayer({0, 0, 50});
    Wall({0, 0, 25}, {120.0f, 4.0f, 0.4f});
    NpcOptions o;
    o.configure = [](npc::AI& ai) {
        ai.huntPlayer = true;
        ai.attackRange = 10.0f;
    };
    npc::AI* hunter = MakeNpc("Hunter", {0, 0, 0}, o);
    Run(12.0);
    EXPECT_EQ(hunter->target.Get(), rig.object);
    EXPECT_FALSE(hunter->targetVisible);
    EXPECT_GT(hunter->transform().Position().z, 20.0f);  // ran up to the wall
    EXPECT_FALSE(hunter->agent->IsStopped());
}

TEST_F(Attack, AnNpcThatHeardThePlayerRunsToWhereHeIsEvenUnseen) {
    Floor();
    Roster();
    MakePlayer({0, 0, 15});
    rig.mover->crouched = true;  // the roster proposes him only within 12 m
    Wall({0, 0, 7}, {10.0f, 4.0f, 0.4f});
    npc::AI* ai = MakeNpc("Listener", {0, 0, 0}, 2);
    Run(1.5);
    EXPECT_FALSE(ai->target);
    PlayerShoots();
    Run(0.35);
    ASSERT_TRUE(ai->heardPlayer);
    EXPECT_EQ(ai->target.Get(), rig.object);
    Run(0.35);
    EXPECT_LT(Ground(ai->agent->Destination(), {0, 0, 15}), 0.5f);
    EXPECT_EQ(ai->speedAmt, ai->runSpeed);

    rig.PlaceFeet({6, 0, 14});
    Run(0.35);
    EXPECT_LT(Ground(ai->agent->Destination(), {6, 0, 14}), 0.5f);
}

TEST_F(Attack, NoAttackDecidesAnythingInTheLevelsFirstSecond) {
    Run(2.0);
    ASSERT_TRUE(world.LoadSceneFromData({{"kind", "scene"}, {"objects", nlohmann::json::array()}}, "Level"));
    Floor();
    Roster();
    MakePlayer({0, 0, 30});
    const audio::AudioClip* alert = Sound("Alert");
    NpcOptions o;
    o.configure = [&](npc::AI& ai) {
        ai.alertSnds = {alert};
        ai.huntPlayer = true;
    };
    MakeNpc("Hunter", {0, 0, 0}, o);
    const float loaded = Now() - world.time.TimeSinceLevelLoad();
    ASSERT_TRUE(RunUntil([&] { return Played(alert) > 0; }, 3.0));
    EXPECT_NEAR(Now() - loaded, 1.0f, 1.5f / 60.0f);
}

TEST_F(Attack, TauntsFollowTheAlertAtTheirDelay) {
    NpcOptions o;
    const audio::AudioClip* alert = Sound("Alert");
    const audio::AudioClip* taunt = Sound("Taunt");
    o.configure = [&](npc::AI& ai) {
        ai.alertSnds = {alert};
        ai.tauntSnds = {taunt};
        ai.tauntChance = 1.0f;
        ai.tauntDelay = 1.0f;
        ai.shootRange = 1.0f;
    };
    npc::AI* ai = Duel(o);
    ASSERT_TRUE(RunUntil([&] { return Played(alert) > 0; }, 3.0));
    EXPECT_EQ(Played(taunt), 0);
    EXPECT_EQ(ai->vocalFx->spatialBlend, 0.0f);  // the alert is heard everywhere
    EXPECT_EQ(ai->vocalFx->volume, ai->alertVol);
    Run(8.0);
    EXPECT_EQ(Played(alert), 1);
    const std::vector<std::int64_t> frames = PlayedFrames(taunt);
    ASSERT_GE(frames.size(), 3u);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], 60);
    EXPECT_EQ(ai->vocalFx->spatialBlend, 1.0f);
    EXPECT_GE(ai->vocalFx->pitch, 0.94f);
    EXPECT_LE(ai->vocalFx->pitch, 1.0f);
}

TEST_F(Attack, ADeadTargetEndsTheAttack) {
    Floor();
    Roster();
    npc::AI* ai = MakeNpc("Ally", {0, 0, 0}, 1);
    npc::AI* enemy = MakeNpc("Enemy", {0, 0, 10}, 2, 180.0f);
    enemy->NpcGunComponent->SetEnabled(false);
    ASSERT_TRUE(RunUntil([&] { return !enemy->IsAlive(); }, 30.0));
    // Dropped once the shot cycle under way has ended and the next iteration comes.
    ASSERT_TRUE(RunUntil([&] { return !ai->target; }, 2.2));
    EXPECT_FALSE(ai->TargetAIComponent);
    EXPECT_FALSE(ai->damaged);
    EXPECT_FALSE(enemy->IsEnabled());
}

}  // namespace npctest

namespace npctest {

// Soldiers aim at each other's chests, as at the player's: a shot on target lands in the torso, not
// in the head zone around the eyes (which would make every hit a headshot).
TEST_F(Attack, ASoldierShootsAnotherInTheChest) {
    Floor();
    Roster();
    MakePlayer({0, 0, -40});
    NpcOptions calm;
    calm.faction = 1;
    calm.configure = [](npc::AI& ai) { ai.spawned = true; };  // stands and takes it
    npc::AI* ally = MakeNpc("Ally", {0, 0, 10}, calm);
    world.Step();
    npc::AI* enemy = MakeNpc("Enemy", {0, 0, 0}, 2);
    auto* health = ally->GetComponent<kit::NpcHealth>();
    ASSERT_TRUE(RunUntil([&] { return enemy->NpcGunComponent->ShotsFired() > 0; }, 5.0));
    EXPECT_NEAR(enemy->lastVisibleTargetPosition.y - ally->transform().Position().y, 1.35f, 1e-4f);
    EXPECT_FLOAT_EQ(health->hitPoints, 90.0f) << "one torso hit of 10, not a head hit of 20";
}

}  // namespace npctest
