// Orders: the player's use command with its half-second guard and the joke counter, ordered moves
// from the roster and from a wave trigger, faction changes, and the debug markers.
#include "NpcArena.h"
#include "platform/kit/SpawnTrigger.h"

namespace npctest {

// Gives orders to a live NPC in the arena and steps the world until the result shows in its public
// fields and in the counts of clips played. Most tests start from Buddy, which sets up the scene
// and one soldier, then call CommandNPC or a roster or wave order. Time matters throughout: the
// waits between presses are chosen to fall on one side or the other of the half-second guard, and
// the order tests wait for the NPC to come to rest before they measure where it stands.
class Commands : public NpcArena {
public:
    const audio::AudioClip* follow1 = nullptr;
    const audio::AudioClip* follow2 = nullptr;
    const audio::AudioClip* stay1 = nullptr;
    const audio::AudioClip* stay2 = nullptr;
    const audio::AudioClip* joke = nullptr;

    // Builds floor, roster and player only while there is no roster yet, so a test may call this
    // again for another soldier in the same scene. The closing second carries the clock past the
    // half-second guard, since commandedTime starts at 0; a test's first CommandNPC is therefore
    // obeyed.
    npc::AI* Buddy(int faction = 1, bool followOnUse = true, bool withJoke = false) {
        if (!roster) {
            Floor();
            Roster();
            MakePlayer({0, 0, 6});
        }
        follow1 = Sound("Follow1");
        follow2 = Sound("Follow2");
        stay1 = Sound("Stay1");
        stay2 = Sound("Stay2");
        joke = Sound("Joke", 1.5f);
        NpcOptions o;
        o.faction = faction;
        o.yaw = 90.0f;  // side-on to the player
        // The clips are members read through this when the lambda runs, so the Sound calls above
        // have to come before MakeNpc. The bool parameters are copied in.
        o.configure = [=, this](npc::AI& ai) {
            ai.followOnUse = followOnUse;
            ai.followFx1 = follow1;
            ai.followFx2 = follow2;
            ai.stayFx1 = stay1;
            ai.stayFx2 = stay2;
            if (withJoke) ai.jokeFx = joke;
        };
        npc::AI* ai = MakeNpc("Buddy", {0, 0, 0}, o);
        Run(1.0);
        return ai;
    }
    // Both variants are added up because a test cannot count on which of the two lines is spoken,
    // only on how many were.
    int FollowLines() { return Played(follow1) + Played(follow2); }
    int StayLines() { return Played(stay1) + Played(stay2); }
};

TEST_F(Commands, UseTogglesFollowingWithAHalfSecondGuard) {
    npc::AI* ai = Buddy();
    ai->CommandNPC();
    EXPECT_TRUE(ai->followPlayer);
    EXPECT_EQ(FollowLines(), 1);
    EXPECT_TRUE(ai->turning);  // turns to face the player
    EXPECT_EQ(ai->commandedTime, Now());

    Run(0.4);
    ai->CommandNPC();  // too soon: ignored
    EXPECT_TRUE(ai->followPlayer);
    EXPECT_EQ(StayLines(), 0);

    // An ignored press does not restart the guard: this one comes 0.6 s after the accepted command
    // but only 0.2 s after the ignored one, and it is obeyed.
    Run(0.2);
    // Moved away from its spawn point first, so that the startPosition check proves the post is
    // taken anew and is not the old one left in place.
    ai->transform().SetPosition({2, 0, -1});
    ai->CommandNPC();
    EXPECT_FALSE(ai->followPlayer);
    EXPECT_EQ(StayLines(), 1);
    EXPECT_EQ(ai->startPosition, ai->transform().Position());  // guards where it stands
    EXPECT_GE(ai->vocalFx->pitch, 0.94f);
    EXPECT_LE(ai->vocalFx->pitch, 1.0f);
}

TEST_F(Commands, AFollowerFacesThePlayerAndKeepsUpWithHim) {
    npc::AI* ai = Buddy();
    ai->CommandNPC();
    Run(2.0);
    // The height difference is flattened out, because the player's origin is the centre of his
    // body and would tilt the angle.
    const Vector3 toPlayer = rig.object->transform().Position() - ai->transform().Position();
    EXPECT_LT(math::Angle(Vector3{toPlayer.x, 0, toPlayer.z}, ai->transform().Forward()), 5.0f);
    rig.PlaceFeet({12, 0, 12});
    // The player is now about 17 m from the origin, so six seconds are enough only if the follower
    // really runs after him.
    Run(6.0);
    EXPECT_LT(Ground(ai->transform().Position(), {12, 0, 12}), ai->pickNextDestDist + 0.5f);
}

TEST_F(Commands, ThirtyFourQuickPressesTellTheJokeAndResetTheCount) {
    npc::AI* ai = Buddy(1, true, true);
    // Presses 0.2 s apart stay inside the half second, so each one counts, including those the
    // guard keeps from toggling anything. The count stands at 33 after the loop, and the 34th
    // press plays the joke and sets it back to 0.
    for (int i = 1; i <= 33; ++i) {
        ai->CommandNPC();
        EXPECT_EQ(ai->jokeCount, i);
        Run(0.2);
    }
    EXPECT_EQ(Played(joke), 0);
    ai->CommandNPC();
    EXPECT_EQ(Played(joke), 1);
    EXPECT_EQ(ai->jokeCount, 0);
    EXPECT_EQ(ai->jokePlaying, Now());

    // While the joke plays, the follow and stay lines keep quiet, though following still toggles.
    const int lines = FollowLines() + StayLines();
    // Read, not assumed: during the quick presses only some got past the guard, so the state
    // depends on how many did.
    const bool following = ai->followPlayer;
    // 0.6 s clears the command guard yet is well inside the 1.5 s joke. The further second below
    // brings the total to 1.6 s, just past its end.
    Run(0.6);
    ai->CommandNPC();
    EXPECT_NE(ai->followPlayer, following);
    EXPECT_EQ(FollowLines() + StayLines(), lines);
    Run(1.0);  // the 1.5 s line is over
    ai->CommandNPC();
    EXPECT_EQ(FollowLines() + StayLines(), lines + 1);

    // A slow press breaks the count and is not counted.
    ai->jokeCount = 0;
    // From a count of 0 this press makes 1 and the next, 0.2 s later, makes 2. The one after a 0.6
    // s pause leaves 0, not 1.
    ai->CommandNPC();
    Run(0.2);
    ai->CommandNPC();
    EXPECT_EQ(ai->jokeCount, 2);
    Run(0.6);
    ai->CommandNPC();
    EXPECT_EQ(ai->jokeCount, 0);
}

TEST_F(Commands, ACommandDuringAShotOrATurnTogglesWithoutTurning) {
    npc::AI* ai = Buddy();
    // Set by hand and put back before the world runs again, so the brain's own shot cycle never
    // meets the false value.
    ai->attackFinished = false;  // as inside a shot cycle
    ai->CommandNPC();
    EXPECT_TRUE(ai->followPlayer);
    EXPECT_FALSE(ai->turning);
    ai->attackFinished = true;

    Run(0.6);
    ai->StartCoroutine(ai->RotateTowards({-10, 0, 0}, 1.0f, 3.0f, false));
    Run(0.1);
    const float yaw = ai->transform().EulerAngles().y;
    ai->CommandNPC();
    EXPECT_FALSE(ai->followPlayer);
    EXPECT_FALSE(ai->cancelRotate);
    Run(0.1);
    // The turn under way goes on towards its own point, not the player (+z).
    const float now = ai->transform().EulerAngles().y;
    // Yaw 270 faces -x, the point given to RotateTowards. DeltaAngle takes the short way round, so
    // the angle left can be compared across the 0/360 seam; it has to shrink in the 0.1 s after
    // the command.
    EXPECT_GT(std::fabs(math::DeltaAngle(yaw, 270.0f)), std::fabs(math::DeltaAngle(now, 270.0f)));
}

TEST_F(Commands, OnlyAFactionOneNpcWithFollowOnUseHeedsTheUseButton) {
    // Each pair breaks just one of the two conditions. The joke clip is set as well, so a
    // jokeCount of 0 means the press was refused and not that there was nothing to count for.
    for (const auto& [faction, onUse] : {std::pair{2, true}, std::pair{1, false}}) {
        npc::AI* ai = Buddy(faction, onUse, true);
        ai->CommandNPC();
        EXPECT_FALSE(ai->followPlayer);
        EXPECT_EQ(ai->jokeCount, 0);
        EXPECT_FALSE(ai->turning);
        EXPECT_EQ(ai->commandedTime, 0.0f);
        world.DestroyImmediate(&ai->gameObject());
    }
    EXPECT_EQ(FollowLines(), 0);
}

TEST_F(Commands, TheGroupMoveOrderSendsFollowersRunningAndTheyGuardTheSpot) {
    npc::AI* ai = Buddy();
    ai->CommandNPC();
    Run(1.0);
    const audio::AudioClip* moveTo = Sound("MoveTo");
    // One clip serves for both variants, so the count is exact whichever is chosen.
    ai->moveToFx1 = ai->moveToFx2 = moveTo;
    EXPECT_EQ(roster->OrderGroupMove({-10, 0, 10}), 1);
    EXPECT_FALSE(ai->followPlayer);
    EXPECT_TRUE(ai->orderedMove);
    EXPECT_TRUE(ai->cancelRotate);
    EXPECT_EQ(Played(moveTo), 1);
    Run(0.35);
    EXPECT_EQ(ai->speedAmt, ai->runSpeed);
    // A negative stepInterval marks an NPC that stands still, so this waits for the end of the
    // run. The three seconds after the arrival check then show that it stays at the spot and does
    // not drift back to the player.
    ASSERT_TRUE(RunUntil([&] { return ai->stepInterval < 0.0f; }, 8.0));
    EXPECT_LT(Ground(ai->transform().Position(), {-10, 0, 10}), ai->pickNextDestDist);
    Run(3.0);
    EXPECT_LT(Ground(ai->transform().Position(), {-10, 0, 10}), ai->pickNextDestDist);

    // A use command ends the ordered move.
    Run(1.0);
    ai->CommandNPC();
    EXPECT_FALSE(ai->orderedMove);
}

TEST_F(Commands, ARevealedWaveRunsToWhereThePlayerStoodAndGuardsIt) {
    Floor();
    Roster();
    MakePlayer({0, 0, 0});
    rig.mover->crouched = true;  // unnoticed from afar
    NpcOptions o;
    o.faction = 2;
    o.yaw = 180.0f;
    npc::AI* a = MakeNpc("W1", {-3, 0, 25}, o);
    npc::AI* b = MakeNpc("W2", {3, 0, 25}, o);
    engine::GameObject* trigger = world.CreateGameObject("Wave");
    auto* wave = trigger->AddComponent<kit::SpawnTrigger>();
    wave->npcsToTrigger = {&a->gameObject(), &b->gameObject()};
    world.Step();  // the trigger hides its wave at its start
    ASSERT_FALSE(a->gameObject().ActiveSelf());
    Run(2.0);

    const Vector3 spot{4, 0, 2};
    wave->Trigger(spot);
    // Both get the very same spot, with no spacing between them, and it is already their guard
    // post before any step has run.
    for (npc::AI* n : {a, b}) {
        EXPECT_TRUE(n->orderedMove);
        EXPECT_EQ(n->startPosition, spot);
    }
    // A crouching player is found within 12 m: move him off the spot, out of their way.
    rig.PlaceFeet({30, 0, -30});
    Run(0.35);
    EXPECT_EQ(a->speedAmt, a->runSpeed);
    EXPECT_EQ(a->stepInterval, a->runStepTime);
    ASSERT_TRUE(RunUntil([&] { return a->stepInterval < 0.0f && b->stepInterval < 0.0f; }, 10.0));
    for (npc::AI* n : {a, b}) EXPECT_LT(Ground(n->transform().Position(), spot), n->pickNextDestDist);
}

TEST_F(Commands, ChangingFactionForgetsTheTargetButNotItsBrain) {
    Floor();
    Roster();
    MakePlayer({0, 0, 8});
    npc::AI* ai = MakeNpc("Turncoat", {0, 0, 0}, 2);
    npc::AI* other = MakeNpc("Other", {6, 0, 0}, 1, -90.0f);
    ai->target = &other->gameObject();
    ai->TargetAIComponent = other;
    // No step runs between setting the fields and checking them, so what is seen is the work of
    // ChangeFaction alone: target is cleared, while TargetAIComponent keeps pointing at the other
    // NPC.
    ai->ChangeFaction(1);
    EXPECT_EQ(ai->factionNum, 1);
    EXPECT_FALSE(ai->target);
    EXPECT_EQ(ai->TargetAIComponent.Get(), other);
}

TEST_F(Commands, TheDebugMarkersAreRecordedOnlyWhenAskedFor) {
    Floor();
    Roster();
    MakePlayer({0, 0, 8});
    NpcOptions o;
    o.faction = 1;
    o.configure = [](npc::AI& ai) {
        ai.drawDebugGizmos = true;
        ai.spawned = true;  // no routine moves the markers under the test
    };
    npc::AI* ai = MakeNpc("Marked", {0, 0, 0}, o);
    world.Step();
    EXPECT_TRUE(world.debugDraw.Spheres().empty());  // the drawing switch is off

    // Two switches must both be on: the NPC's own drawDebugGizmos and the world's drawing. The
    // step above had only the first.
    world.debugDraw.SetEnabled(true);
    ai->lastVisibleTargetPosition = {5, 1.6f, 0};
    ai->target = rig.object;
    ai->targetEyeHeight = 0.5f;
    world.Step();
    const Vector3 p = ai->transform().Position();
    const Vector3 e = p + Vector3{0, ai->eyeHeight, 0};
    const auto& spheres = world.debugDraw.Spheres();
    const auto& lines = world.debugDraw.Lines();
    // The checks below rely on the order of recording: spheres for position, eye, last seen point
    // and a point 0.6 m ahead of the eye; lines to the last seen point and to the target's aim
    // height.
    ASSERT_EQ(spheres.size(), 4u);
    ASSERT_EQ(lines.size(), 2u);
    const math::Vector4 yellow{1.0f, 0.92f, 0.016f, 1.0f}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
    EXPECT_EQ(spheres[0].center, p);
    EXPECT_EQ(spheres[0].color, yellow);
    EXPECT_EQ(spheres[1].center, e);
    EXPECT_EQ(spheres[1].color, red);
    EXPECT_EQ(lines[0].from, e);
    EXPECT_EQ(lines[0].to, ai->lastVisibleTargetPosition);
    EXPECT_EQ(lines[0].color, green);  // nothing between
    EXPECT_EQ(spheres[2].center, ai->lastVisibleTargetPosition);
    EXPECT_EQ(lines[1].to, rig.object->transform().Position() + Vector3(0, 0.5f, 0));
    EXPECT_EQ(lines[1].color, yellow);
    EXPECT_LT(glm::distance(spheres[3].center, e + ai->transform().Forward() * 0.6f), 1e-5f);
    EXPECT_EQ(spheres[3].color, green);
    for (const auto& s : spheres) EXPECT_EQ(s.radius, 0.2f);

    // Stands at x 2.5, halfway along the line from the eye to the last seen point at x 5, and
    // turns both that line and its end sphere red.
    Wall({2.5f, 0, 0}, {0.4f, 3.0f, 3.0f});
    world.Step();
    EXPECT_EQ(world.debugDraw.Lines()[0].color, red);
    EXPECT_EQ(world.debugDraw.Spheres()[2].color, red);

    ai->drawDebugGizmos = false;
    world.Step();
    EXPECT_TRUE(world.debugDraw.Spheres().empty());
}

}  // namespace npctest
