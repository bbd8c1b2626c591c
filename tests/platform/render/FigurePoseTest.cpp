/*
 * Checks the figure's poses as plain functions, with no world or scene. A state name is turned
 * into a pose kind, a kind and a time in seconds give a pose, and two poses and a weight give a
 * blend. Nothing is remembered between calls, so the tests can sample any moment in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/FigurePose.h"

namespace {

using render::PoseKind;

TEST(FigurePose, StateNamesPickThePose) {
    // The table fixes the matching rules. Case does not matter ("SPRINT"), and an empty or unknown
    // name gives Idle. When several words match, the stronger wins: "RunAndShoot" is Shoot,
    // "AimIdle" is Shoot, "DeathHit" is Dead. "Whitewash" contains the letters "hit" but not as a
    // word of its own, so it stays Idle.
    const struct {
        const char* name;
        PoseKind pose;
    } cases[] = {
        {"Idle", PoseKind::Idle},         {"", PoseKind::Idle},
        {"SoldierIdle", PoseKind::Idle},  {"Soldier_Idle_2", PoseKind::Idle},
        {"Walk", PoseKind::Walk},         {"patrolSlow", PoseKind::Walk},
        {"RunForward", PoseKind::Run},    {"SPRINT", PoseKind::Run},
        {"Shoot_Rifle", PoseKind::Shoot}, {"StandingFire", PoseKind::Shoot},
        {"AimIdle", PoseKind::Shoot},     {"Die", PoseKind::Dead},
        {"Death2", PoseKind::Dead},       {"dead_on_back", PoseKind::Dead},
        {"RunAndShoot", PoseKind::Shoot}, {"Soldier dying", PoseKind::Dead},
        {"HitReaction", PoseKind::Hit},   {"hurt_front", PoseKind::Hit},
        {"DeathHit", PoseKind::Dead},     {"Whitewash", PoseKind::Idle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render::PoseKindForState(c.name), c.pose)
            << c.name << " gave " << render::PoseKindName(render::PoseKindForState(c.name));
}

TEST(FigurePose, AStrideSwingsTheLegsOppositeAndRunsWiderThanAWalk) {
    for (PoseKind kind : {PoseKind::Walk, PoseKind::Run}) {
        // Time is taken as a share of each kind's own period, so both gaits are compared at the
        // same point of the stride.
        const float quarter = render::PosePeriod(kind) * 0.25f;
        const render::FigurePose p = render::PoseAt(kind, quarter);
        EXPECT_GT(std::fabs(p.leftHip), 10.0f) << render::PoseKindName(kind);
        EXPECT_FLOAT_EQ(p.leftHip, -p.rightHip);
        // Half a cycle later the legs have changed over.
        const render::FigurePose half = render::PoseAt(kind, quarter + render::PosePeriod(kind) * 0.5f);
        // A tolerance is needed because the time is a rounded sum, unlike the mirrored hips above,
        // which come from a single pose.
        EXPECT_NEAR(half.leftHip, -p.leftHip, 0.01f);
    }
    const float walk = render::PoseAt(PoseKind::Walk, 0.25f).leftHip;
    const float run = render::PoseAt(PoseKind::Run, 0.15f).leftHip;
    // The run must swing at least 1.4 times as wide, so that the two gaits are easy to tell apart.
    EXPECT_GT(std::fabs(run), std::fabs(walk) * 1.4f);
}

TEST(FigurePose, ShootingRaisesTheRifleAHitJoltsAndDeathFallsThenLies) {
    EXPECT_FLOAT_EQ(render::PoseAt(PoseKind::Shoot, 0.0f).aim, 1.0f);
    EXPECT_LT(render::PoseAt(PoseKind::Idle, 1.0f).aim, 0.3f);
    EXPECT_LT(render::PoseAt(PoseKind::Run, 0.1f).aim, render::PoseAt(PoseKind::Walk, 0.1f).aim)
        << "running carries the rifle lowest";

    // A hit throws the body back and is over after kHitSeconds.
    EXPECT_LT(render::PoseAt(PoseKind::Hit, render::kHitSeconds * 0.5f).torsoPitch, -8.0f);
    EXPECT_NEAR(render::PoseAt(PoseKind::Hit, render::kHitSeconds).torsoPitch, 0.0f, 0.5f);

    // The fall goes from 0 to 1 within 0.6 s and then holds: at 100 s the body still lies flat,
    // where a walk would have repeated its cycle many times.
    EXPECT_FLOAT_EQ(render::PoseAt(PoseKind::Dead, 0.0f).lying, 0.0f);
    const float mid = render::PoseAt(PoseKind::Dead, 0.3f).lying;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    EXPECT_FLOAT_EQ(render::PoseAt(PoseKind::Dead, 0.6f).lying, 1.0f);
    EXPECT_FLOAT_EQ(render::PoseAt(PoseKind::Dead, 100.0f).lying, 1.0f);
    // Bad clock values give a valid pose rather than NaN joints.
    const render::FigurePose bad = render::PoseAt(PoseKind::Walk, std::nanf(""));
    EXPECT_TRUE(std::isfinite(bad.leftHip));
}

TEST(FigurePose, BlendsGoSmoothlyFromOnePoseToTheNext) {
    // Idle and Shoot hold the rifle at clearly different heights, so aim shows which end a blend
    // is near.
    const render::FigurePose idle = render::PoseAt(PoseKind::Idle, 0.0f);
    const render::FigurePose shoot = render::PoseAt(PoseKind::Shoot, 0.1f);
    EXPECT_FLOAT_EQ(render::BlendPoses(idle, shoot, 0.0f).aim, idle.aim);
    EXPECT_FLOAT_EQ(render::BlendPoses(idle, shoot, 1.0f).aim, shoot.aim);
    const render::FigurePose half = render::BlendPoses(idle, shoot, 0.5f);
    // Halfway is the plain average of both poses, checked on the rifle and on a leg so that more
    // than one field is covered.
    EXPECT_NEAR(half.aim, (idle.aim + shoot.aim) * 0.5f, 1e-5f);
    EXPECT_NEAR(half.leftHip, (idle.leftHip + shoot.leftHip) * 0.5f, 1e-5f);
    // Out of range or not a number: the ends, never NaN.
    EXPECT_FLOAT_EQ(render::BlendPoses(idle, shoot, 7.0f).aim, shoot.aim);
    // A weight of 7 counts as 1, and a weight that is not a number also ends at the second pose.
    EXPECT_FLOAT_EQ(render::BlendPoses(idle, shoot, std::nanf("")).aim, shoot.aim);
}

}  // namespace
