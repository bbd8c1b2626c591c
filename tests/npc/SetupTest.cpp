// Activation, first start, spawning, locomotion primitives, footsteps, model yaw and death.
#include "NpcArena.h"
#include "support/ResultCheck.h"

namespace npctest {

namespace {

// Counts only the sources on the object itself. Activation and every re-enabling add a pair, so
// tests compare this number before and after.
int Emitters(const engine::GameObject& go) {
    return int(go.GetComponents<audio::AudioSource>().size());
}

// Folds the upper half turn to negative angles, so 330 reads as -30 while 180 stays 180. It takes
// off at most one turn, so the input has to lie between 0 and 360.
float Signed(float y) {
    return y > 180.0f ? y - 360.0f : y;
}
float Yaw(const engine::Transform& t) {
    return Signed(t.EulerAngles().y);
}
// Yaw relative to the parent. The model's own turning can be checked this way while the NPC's root
// turns as well.
float LocalYaw(const engine::Transform& t) {
    return Signed(t.LocalEulerAngles().y);
}

}  // namespace

// Adds nothing to the arena but its own suite name. GoogleTest builds a new fixture for each test,
// so worlds, logs and routine counts do not carry over.
class Setup : public NpcArena {};

// Checks the state left by activation alone: no frame is run between MakeNpc and the expectations
// here.
TEST_F(Setup, ActivationWiresTheNpcToThePlayerAndItsOwnParts) {
    Floor();
    MakePlayer({0, 0, 20});
    npc::AI* ai = MakeNpc("Ally", {0, 0, 0}, 1);

    EXPECT_EQ(ai->playerObj.Get(), rig.object);
    EXPECT_EQ(ai->playerTransform.Get(), rig.object);
    EXPECT_EQ(ai->MoverComponent.Get(), rig.mover);
    EXPECT_EQ(ai->ArsenalComponent.Get(), rig.arsenal);
    EXPECT_EQ(ai->NpcGunComponent.Get(), ai->GetComponent<kit::NpcGun>());
    EXPECT_EQ(ai->HealthComponent.Get(), ai->GetComponent<kit::NpcHealth>());
    EXPECT_EQ(ai->myTransform.Get(), &ai->gameObject());
    EXPECT_EQ(ai->upVec, Vector3(0, 1, 0));
    EXPECT_EQ(ai->searchMask, 0x102C01u);
    // For an ordinary NPC both ranges are equal. They part only for a hunter, whose attackRange is
    // raised while attackRangeAmt keeps the configured value.
    EXPECT_EQ(ai->attackRangeAmt, ai->attackRange);
    EXPECT_EQ(ai->attackedTime, -16.0f);
    // The agent stood the NPC onto the mesh surface before the post was taken.
    EXPECT_LT(glm::distance(ai->startPosition, Vector3(0, 0, 0)), 0.2f);
    EXPECT_EQ(ai->startPosition, ai->transform().Position());
    // A fatal check, because the next lines dereference the agent.
    ASSERT_TRUE(ai->agent);
    EXPECT_EQ(ai->agent->acceleration, 60.0f);
    EXPECT_TRUE(ai->agent->IsOnNavMesh());
    // The body and both hit zones, though the zones' objects were not awake yet at activation.
    EXPECT_EQ(ai->colliders.size(), 3u);

    ASSERT_EQ(Emitters(ai->gameObject()), 2);
    // Both emitters must get the same settings, so they share one loop. Only their volumes come
    // from separate fields, which is why those are compared after it.
    for (const audio::AudioSource* fx : {ai->footstepsFx.Get(), ai->vocalFx.Get()}) {
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->spatialBlend, 1.0f);
        EXPECT_EQ(fx->dopplerLevel, 0.0f);
        EXPECT_TRUE(fx->bypassEffects && fx->bypassListenerEffects && fx->bypassReverbZones);
        EXPECT_EQ(fx->maxDistance, 10.0f);
        EXPECT_EQ(fx->rolloffMode, audio::RolloffMode::Linear);
        EXPECT_FALSE(fx->playOnAwake);
    }
    EXPECT_EQ(ai->footstepsFx->volume, ai->footStepVol);
    EXPECT_EQ(ai->vocalFx->volume, ai->vocalVol);

    anim::Animation* animation = ai->AnimationComponent.Get();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(&animation->gameObject(), ai->objectWithAnims.Get());
    EXPECT_EQ(animation->wrapMode, anim::WrapMode::Loop);
    // The Animation as a whole loops, and the shot clip overrides that to play once. It also sits
    // on layer 0, one above the -1 of the three looping clips.
    EXPECT_EQ(animation->GetState("Shoot")->wrapMode, anim::WrapMode::Once);
    EXPECT_EQ(animation->GetState("Shoot")->layer, 0);
    for (const char* clip : {"Idle", "Walk", "Run"}) EXPECT_EQ(animation->GetState(clip)->layer, -1) << clip;
    EXPECT_TRUE(animation->IsPlaying("Idle"));
    EXPECT_EQ(Errors(), "");
}

// The three speeds all differ, so a speed applied to the wrong clip would fail here. The unknown
// idle clip must not keep the other clips from being set up.
TEST_F(Setup, ClipSpeedsComeFromTheFieldsAndAMissingClipIsNamed) {
    Floor();
    NpcOptions o;
    o.configure = [&](npc::AI& ai) {
        ai.walkAnimSpeed = 1.5f;
        ai.runAnimSpeed = 2.0f;
        ai.shootAnimSpeed = 0.5f;
        ai.idleAnim = MakeClip("Crouch", 1.0f);  // not a clip of the model's animation
    };
    npc::AI* ai = MakeNpc("Enemy", {0, 0, 0}, o);
    anim::Animation* animation = ai->AnimationComponent.Get();
    EXPECT_EQ(animation->GetState("Walk")->speed, 1.5f);
    EXPECT_EQ(animation->GetState("Run")->speed, 2.0f);
    EXPECT_EQ(animation->GetState("Shoot")->speed, 0.5f);
    EXPECT_EQ(LogLines("idleAnim \"Crouch\" is not a clip of the Animation on /Enemy/Model"), 1) << Errors();
}

// With spawned set, activation leaves the start to an explicit SpawnNPC call. The routine count is
// taken before the NPC exists, so whatever the world already runs cancels out.
TEST_F(Setup, ASpawnedNpcStartsNothingUntilItsSpawnerSpawnsIt) {
    Floor();
    const std::size_t before = world.scheduler.ActiveCount();
    NpcOptions o;
    o.configure = [](npc::AI& ai) { ai.spawned = true; };
    npc::AI* ai = MakeNpc("Spawned", {0, 0, 0}, o);
    Run(1.0);
    EXPECT_EQ(world.scheduler.ActiveCount(), before);
    EXPECT_EQ(ai->spawnTime, 0.0f);

    // No frame passes between this call and the checks, so the routines must be registered and
    // spawnTime stamped before SpawnNPC returns.
    ai->SpawnNPC();
    // Footsteps, the model's yaw and the guard routine.
    EXPECT_EQ(world.scheduler.ActiveCount(), before + 3);
    EXPECT_EQ(ai->spawnTime, Now());
}

// The NPC stands at 60, 60, well outside the small floor. Without a mesh under it the agent cannot
// move, so the NPC has to stay idle and say so once.
TEST_F(Setup, AnNpcOffTheMeshLogsOncePerSpawningAndNeverActs) {
    Floor(10.0f);
    MakePlayer({0, 0, 5});
    npc::AI* ai = MakeNpc("Lost", {60, 0, 60}, 2);
    EXPECT_FALSE(ai->agent->IsOnNavMesh());
    EXPECT_EQ(LogLines(npc::AI::kNoNavMeshMessage), 1);
    // Taken after activation: three seconds later the count must be the same, so no routine was
    // started late and none has ended.
    const std::size_t routines = world.scheduler.ActiveCount();
    Run(3.0);
    EXPECT_EQ(LogLines(npc::AI::kNoNavMeshMessage), 1);
    EXPECT_EQ(world.scheduler.ActiveCount(), routines);
    EXPECT_EQ(ai->transform().Position(), Vector3(60, 0, 60));
    EXPECT_FALSE(ai->target);

    // Switching the object off and on is a new spawning, so it brings exactly one more message,
    // two in total.
    ai->gameObject().SetActive(false);
    ai->gameObject().SetActive(true);
    EXPECT_EQ(LogLines(npc::AI::kNoNavMeshMessage), 2);
}

// An NPC without a separate model has nothing to turn against its root, so two routines start
// instead of the usual three.
TEST_F(Setup, WithoutAModelObjectTheRootAnimatesAndNoYawRoutineRuns) {
    Floor();
    NpcOptions o;
    o.modelChild = false;
    const std::size_t before = world.scheduler.ActiveCount();
    npc::AI* ai = MakeNpc("Plain", {0, 0, 0}, o);
    EXPECT_EQ(ai->objectWithAnims.Get(), &ai->gameObject());
    EXPECT_EQ(&ai->AnimationComponent->gameObject(), &ai->gameObject());
    EXPECT_EQ(world.scheduler.ActiveCount(), before + 2);  // footsteps and the guard routine
}

// Half a turn per second is 180 degrees per second. From 0 to the idle yaw of -30 takes 1/6 s, and
// from -30 to the moving yaw of 90 takes 120 / 180 = 2/3 s.
TEST_F(Setup, TheModelTurnsToTheMovingYawAtHalfATurnPerSecondAndBack) {
    Floor();
    NpcOptions o;
    o.configure = [](npc::AI& ai) {
        ai.movingYaw = 90.0f;
        ai.idleYaw = -30.0f;
    };
    npc::AI* ai = MakeNpc("Walker", {0, 0, 0}, o);
    engine::Transform& model = ai->objectWithAnims->transform();
    Run(0.5);
    EXPECT_NEAR(LocalYaw(model), -30.0f, 1e-3f);  // standing: idle yaw, reached within 1/6 s

    ai->startPosition = {12, 0, 0};  // a post far away: the guard walks back to it
    // A positive stepInterval marks a walking or running NPC, and a negative one a standing NPC.
    // Waiting for it starts the measurement once the NPC is moving.
    ASSERT_TRUE(RunUntil([&] { return ai->stepInterval > 0.0f; }, 1.0));
    const float startYaw = ai->yawAmt;
    Run(0.25);
    // A quarter second at 180 degrees per second gives 45 degrees. One frame at 60 per second is
    // worth 3 degrees, so the tolerance allows for about one frame more or less.
    EXPECT_NEAR(ai->yawAmt - startYaw, 45.0f, 3.5f);
    Run(1.0);
    // Read from the transform rather than from yawAmt, so this also shows that the computed yaw
    // reaches the model.
    EXPECT_NEAR(LocalYaw(model), 90.0f, 1e-3f);
}

TEST_F(Setup, AnEmptyOrOutOfRangeFirstWaypointMakesAGuardOfTheActivationPost) {
    Floor();
    kit::WaypointRoute* route = MakeRoute({{5, 0, 5}, {10, 0, 5}});
    // Puts an empty reference in front of the two real points, making three entries. Waypoint
    // numbers start at 1, so number 1 is this empty one.
    route->waypoints.insert(route->waypoints.begin(), engine::Ref<engine::GameObject>());

    NpcOptions o;
    o.configure = [&](npc::AI& ai) {
        ai.waypointRoute = route;
        ai.firstWaypoint = 1;  // the empty entry
    };
    npc::AI* guard = MakeNpc("Guard", {-3, 0, 0}, o);
    EXPECT_FALSE(guard->curWayPoint);
    EXPECT_LT(Ground(guard->startPosition, {-3, 0, 0}), 1e-4f);
    // An empty entry is accepted silently, while a number outside the route, as below, is logged.
    EXPECT_EQ(Errors(), "");

    o.configure = [&](npc::AI& ai) {
        ai.waypointRoute = route;
        ai.firstWaypoint = 7;
    };
    npc::AI* stray = MakeNpc("Stray", {3, 0, 0}, o);
    EXPECT_FALSE(stray->curWayPoint);
    EXPECT_EQ(LogLines("AI on /Stray: firstWaypoint 7 is outside the route's waypoints 1 to 3"), 1)
        << Errors();
    // Both must still be at their posts after two seconds. An NPC that had fallen back to a real
    // waypoint would have set off towards z = 5 by now.
    Run(2.0);
    EXPECT_LT(Ground(guard->transform().Position(), {-3, 0, 0}), 0.2f);
    EXPECT_LT(Ground(stray->transform().Position(), {3, 0, 0}), 0.2f);
}

// The NPC is made with faction 1 and a 20 m range, with the player 50 m away. Hunting has to
// override both, or he would never be targeted from there.
TEST_F(Setup, AHunterTargetsThePlayerAsFactionTwoWithAnUnlimitedRange) {
    Floor(60.0f);
    Roster();
    MakePlayer({0, 0, 50});
    NpcOptions o;
    o.faction = 1;
    o.configure = [](npc::AI& ai) {
        ai.huntPlayer = true;
        ai.attackRange = 20.0f;
    };
    npc::AI* hunter = MakeNpc("Hunter", {0, 0, 0}, o);
    EXPECT_EQ(hunter->factionNum, 2);
    EXPECT_EQ(hunter->target.Get(), rig.object);
    EXPECT_EQ(hunter->attackRange, 2048.0f);
    EXPECT_EQ(hunter->attackRangeAmt, 20.0f);
    EXPECT_NEAR(hunter->targetEyeHeight, 0.5f, 1e-5f);  // a quarter of the 2 m body

    // Far beyond its old range it runs at the player and keeps after him.
    Run(3.0);
    // The hunter starts 50 m from the player, so being within 40 m after three seconds means it
    // has covered more than 10 m.
    EXPECT_LT(Ground(hunter->transform().Position(), {0, 0, 50}), 40.0f);
    EXPECT_EQ(hunter->target.Get(), rig.object);
}

// RotateTowards is started directly with a duration of one second, and 1.1 s are run so that its
// timer has surely expired.
TEST_F(Setup, TheTurnRoutineTurnsTheYawTowardsThePointAndEndsOnItsTimer) {
    Floor();
    npc::AI* ai = MakeNpc("Turner", {0, 0, 0}, 1);
    Run(0.5);
    struct Case {
        const char* what;
        Vector3 point;
        float expectYaw;
    };
    // A point straight behind along the z axis still gets turned to; only a point straight above
    // gives no heading.
    const Case cases[] = {{"diagonal", {5, 0, 5}, 45.0f},
                          {"behind on the axis", {0, 0, -8}, 180.0f},
                          {"right on the axis", {6, 0, 0}, 90.0f}};
    for (const Case& c : cases) {
        // Each case starts from yaw 0 again, otherwise the result of the previous turn would
        // change how far this one has to go.
        ai->transform().SetEulerAngles({0, 0, 0});
        ai->StartCoroutine(ai->RotateTowards(c.point, 20.0f, 1.0f, false));
        // Holds without running a frame, because StartCoroutine executes the routine up to its
        // first wait and the flag is set in that part.
        EXPECT_TRUE(ai->turning) << c.what;
        Run(1.1);
        EXPECT_FALSE(ai->turning) << c.what;
        // The absolute value is needed for the half turn: an end at 180.1 degrees reads as -179.9
        // after folding, yet is only 0.1 off.
        EXPECT_NEAR(std::fabs(Yaw(ai->transform())), c.expectYaw, 0.5f) << c.what;
        EXPECT_EQ(ai->lastVisibleTargetPosition, c.point) << c.what;
    }

    ai->transform().SetEulerAngles({0, 30, 0});
    // The point is 4 m straight above, so its offset along the ground is zero. The routine must
    // end at once and leave the yaw at 30.
    ai->StartCoroutine(ai->RotateTowards(ai->transform().Position() + Vector3{0, 4, 0}, 20.0f, 1.0f, false));
    EXPECT_FALSE(ai->turning);
    EXPECT_NEAR(Yaw(ai->transform()), 30.0f, 1e-3f);

    // cancelRotate ends a turn at its next frame and is cleared.
    ai->StartCoroutine(ai->RotateTowards({-5, 0, 0}, 1.0f, 5.0f, false));
    // The turn has five seconds on its timer, so ending after a single step can only come from
    // this flag. It must be cleared again, or it would cut short the next turn too.
    ai->cancelRotate = true;
    world.Step();
    EXPECT_FALSE(ai->turning);
    EXPECT_FALSE(ai->cancelRotate);
    EXPECT_TRUE(ai->agent->IsStopped());
}

// With 200 rolls at one half the mean is 100 and the standard deviation about 7. The limits of 70
// and 130 lie more than four deviations out, so chance alone hardly ever fails the test.
TEST_F(Setup, TheSpawnChanceRemovesAboutHalfAndNoAbsentNpcStaysInTheRoster) {
    Floor(60.0f);
    Roster();
    // References turn empty when their NPC is destroyed, so the survivors can be counted
    // afterwards. Plain pointers would dangle.
    std::vector<engine::Ref<npc::AI>> npcs;
    for (int i = 0; i < 200; ++i) {
        NpcOptions o;
        o.faction = 7;  // fights nobody
        o.configure = [](npc::AI& ai) { ai.randomSpawnChance = 0.5f; };
        npcs.emplace_back(MakeNpc("N" + std::to_string(i),
                                  {float(i % 20) * 2.5f - 25.0f, 0, float(i / 20) * 2.5f - 12.0f}, o));
    }
    world.Step();  // first starts; the absent are destroyed at the frame's end
    int present = 0;
    for (const auto& n : npcs) present += bool(n);
    EXPECT_GT(present, 70);
    EXPECT_LT(present, 130);
    // The roster must agree with the surviving references: an NPC that removes itself at its first
    // start may not leave an entry behind.
    EXPECT_EQ(roster->Count(), present);
    for (kit::NpcBrain* b : roster->Npcs()) EXPECT_FALSE(b->gameObject().IsPendingDestroy());
}

TEST_F(Setup, ASpawnChanceOfZeroRemovesTheNpcAndOneKeepsIt) {
    Floor();
    Roster();
    NpcOptions o;
    o.configure = [](npc::AI& ai) { ai.randomSpawnChance = 0.0f; };
    engine::Ref<npc::AI> gone = MakeNpc("Gone", {0, 0, 0}, o);
    // Leaves randomSpawnChance at the default, so this NPC must survive the same step that removes
    // the other.
    engine::Ref<npc::AI> kept = MakeNpc("Kept", {3, 0, 0}, 2);
    world.Step();
    EXPECT_FALSE(gone);
    ASSERT_TRUE(kept);
    EXPECT_EQ(roster->Npcs(), std::vector<kit::NpcBrain*>{kept.Get()});
    EXPECT_EQ(kept->NPCMgrObj.Get(), &roster->gameObject());
    EXPECT_EQ(kept->RosterComponent.Get(), roster);
}

// Collects the sender of every death event in order and keeps duplicates. Comparing the list with
// a single entry therefore proves both who reported and that it happened once.
class DeathListener : public engine::Component {
public:
    std::vector<kit::NpcBrain*> senders;
    void OnNPCDied(kit::NpcBrain* sender, const engine::EventArgs&) { senders.push_back(sender); }
};

// A wave soldier that its spawn roll removes reports itself gone when its wave shows, so that the
// mission's count of the wave still comes round; a soldier of no wave leaves silently.
TEST_F(Setup, AWaveSoldierRemovedByItsSpawnChanceCountsAsGoneWhenItsWaveShows) {
    Floor();
    Roster();
    MakePlayer({0, 0, -10});
    NpcOptions absent;
    absent.configure = [](npc::AI& ai) { ai.randomSpawnChance = 0.0f; };
    engine::Ref<npc::AI> removed = MakeNpc("Removed", {0, 0, 0}, absent);
    engine::Ref<npc::AI> present = MakeNpc("Present", {3, 0, 0}, 2);
    engine::Ref<npc::AI> loner = MakeNpc("Loner", {-3, 0, 0}, absent);
    // The wave is made after its soldiers: it still hides them before any of them starts.
    auto* wave = world.CreateGameObject("Wave")->AddComponent<kit::SpawnTrigger>();
    wave->npcsToTrigger = {&removed->gameObject(), &present->gameObject()};
    auto* listener = world.CreateGameObject("Mission")->AddComponent<DeathListener>();
    // The loner is subscribed as well, so an empty list after its removal shows that it really
    // left without an event.
    for (auto* n : {removed.Get(), present.Get(), loner.Get()})
        n->Died.Add(listener, &DeathListener::OnNPCDied);

    Run(1.0);
    EXPECT_FALSE(loner) << "removed at its first start";
    ASSERT_TRUE(removed) << "hidden with its wave, not started yet";
    EXPECT_TRUE(listener->senders.empty());

    // Showing the wave lets its soldiers start. The next step makes the roll of the first one,
    // which fails at chance 0, raises Died and destroys it.
    wave->Trigger({0, 0, -10});
    // Kept before the step because the reference is empty afterwards. The pointer is only compared
    // with the recorded sender and must not be dereferenced once the soldier is gone.
    kit::NpcBrain* removedBrain = removed.Get();
    world.Step();
    EXPECT_FALSE(removed);
    EXPECT_TRUE(present);
    EXPECT_EQ(listener->senders, std::vector<kit::NpcBrain*>{removedBrain});
    EXPECT_EQ(roster->Npcs(), std::vector<kit::NpcBrain*>{present.Get()});
}

TEST_F(Setup, DeathRaisesDiedOnceThenTheKitStopsTheNpc) {
    Floor();
    Roster();
    npc::AI* ai = MakeNpc("Victim", {0, 0, 0}, 2);
    ai->BroadcastDeathMsg();  // nobody listens: nothing happens
    world.Step();
    auto* listener = world.CreateGameObject("Mission")->AddComponent<DeathListener>();
    ai->Died.Add(listener, &DeathListener::OnNPCDied);
    // A distant post sets the NPC walking, so that the agent is running before the hit and its
    // stop can be seen.
    ai->startPosition = {10, 0, 0};
    Run(1.0);
    ASSERT_FALSE(ai->agent->IsStopped());
    const std::size_t before = world.scheduler.ActiveCount();

    kit::DamageInfo hit;
    hit.amount = 150.0f;
    ai->HealthComponent->ApplyDamage(hit);
    // The second hit lands on an NPC that is already dead and must not raise Died again. No frame
    // runs before the checks, so the whole shutdown happens inside ApplyDamage.
    ai->HealthComponent->ApplyDamage(hit);
    EXPECT_EQ(listener->senders, std::vector<kit::NpcBrain*>{ai});
    EXPECT_FALSE(roster->IsRegistered(ai));
    EXPECT_FALSE(ai->IsEnabled());
    EXPECT_TRUE(ai->agent->IsStopped());
    EXPECT_EQ(world.scheduler.ActiveCount(), before - 3);
    const Vector3 at = ai->transform().Position();
    Run(1.0);
    EXPECT_LT(Ground(ai->transform().Position(), at), 1e-4f);
}

// Emitters are added at each activation and the earlier ones stay: 2 from the first, then 2 for
// each of two re-enablings, 6 in all.
TEST_F(Setup, EachReEnablingAddsTwoMoreEmitters) {
    Floor();
    npc::AI* ai = MakeNpc("Blinker", {0, 0, 0}, 1);
    EXPECT_EQ(Emitters(ai->gameObject()), 2);
    for (int i = 0; i < 2; ++i) {
        ai->gameObject().SetActive(false);
        ai->gameObject().SetActive(true);
    }
    EXPECT_EQ(Emitters(ai->gameObject()), 6);
    EXPECT_EQ(ai->footstepsFx->volume, ai->footStepVol);
}

TEST_F(Setup, ReEnablingTakesTheCurrentPositionAsThePostAndSpawnsAnew) {
    Floor();
    npc::AI* ai = MakeNpc("Mover", {0, 0, 0}, 1);
    Run(1.0);
    ai->gameObject().SetActive(false);
    // Moved while inactive, so only the re-enabling can pick up the new place. If the old post
    // survived, the NPC would walk back to the origin during the two seconds below.
    ai->transform().SetPosition({4, 0, 4});
    ai->gameObject().SetActive(true);
    EXPECT_LT(Ground(ai->startPosition, {4, 0, 4}), 1e-4f);
    EXPECT_EQ(ai->spawnTime, Now());
    Run(2.0);
    EXPECT_LT(Ground(ai->transform().Position(), {4, 0, 4}), 0.3f);
}

// At 1.5 m/s the 12 m to the post take about 8 s, so the NPC is still walking when the first 4 s
// are over and arrives within the further 10 s.
TEST_F(Setup, FootstepsFollowTheWalkingIntervalAndStopWhenStanding) {
    Floor();
    const audio::AudioClip* step = Sound("Step", 0.05f);
    NpcOptions o;
    o.faction = 1;
    o.configure = [&](npc::AI& ai) {
        ai.footSteps = {step};
        ai.walkStepTime = 0.5f;
        ai.walkSpeed = 1.5f;
    };
    npc::AI* ai = MakeNpc("Walker", {0, 0, 0}, o);
    Run(1.0);
    EXPECT_EQ(Played(step), 0);  // standing: the routine only wakes every frame

    ai->startPosition = {0, 0, 12};
    Run(4.0);
    const std::vector<std::int64_t> frames = PlayedFrames(step);
    ASSERT_GE(frames.size(), 6u);
    // A step time of 0.5 s is 30 frames at 60 per second. The gaps are compared instead of the
    // start frames, so the moment of the first step does not matter.
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NEAR(double(frames[i] - frames[i - 1]), 30.0, 1.0);
    EXPECT_EQ(ai->footstepsFx->volume, ai->footStepVol);

    ASSERT_TRUE(RunUntil([&] { return ai->stepInterval < 0.0f; }, 10.0));
    const int walked = Played(step);
    Run(2.0);
    EXPECT_EQ(Played(step), walked);
}

TEST_F(Setup, AnNpcDisabledInTheMiddleOfAShotFiresAgainOnceReEnabled) {
    Floor();
    Roster();
    MakePlayer({0, 0, 8});
    npc::AI* ai = MakeNpc("Shooter", {0, 0, 0}, 2);
    // attackFinished is false while a shot routine is under way. Disabling at that moment drops
    // the routine before it can set the flag back itself.
    ASSERT_TRUE(RunUntil([&] { return !ai->attackFinished; }, 5.0));
    ai->gameObject().SetActive(false);
    // The dropped shot routine no longer holds the flags: the NPC moves, turns and fires again.
    ai->gameObject().SetActive(true);
    // Read after the re-enabling, so only a new shot can satisfy the wait.
    const int shots = ai->NpcGunComponent->ShotsFired();
    ASSERT_TRUE(RunUntil([&] { return ai->NpcGunComponent->ShotsFired() > shots; }, 5.0));
}

}  // namespace npctest

namespace npctest {

// Every bad value must fail the whole load, with an error that names the object's path, the field
// and the broken rule. The chance rule is tried on both sides, with 1.5 and -0.1.
TEST_F(Setup, BadSceneDataIsRefusedNamingTheField) {
    struct Case {
        const char* field;
        nlohmann::json value;
        const char* says;
    };
    const Case cases[] = {
        {"randomSpawnChance", 1.5, "must be a chance from 0 to 1"},
        {"tauntChance", -0.1, "must be a chance from 0 to 1"},
        {"runSpeed", -2, "must be a number of at least 0"},
        {"delayShootTime", -0.5, "must be a number of at least 0"},
        {"walkSpeed", "fast", "expected a number"},
        {"footSteps", "Audio/Footstep", "expected a list"},
        {"jokeActivate", 2.5, "expected a whole number"},
        {"coverHealth", 1.5, "must be a chance from 0 to 1"},
        {"alertRadius", -1, "must be a number of at least 0"},
        {"searchLookTime", "long", "expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        nlohmann::json component = {{"type", "AI"}, {c.field, c.value}};
        // The brace depth matters: nlohmann turns a list of pairs with string keys into an object
        // and other lists into an array. Here "objects" becomes an array holding one object.
        nlohmann::json scene = {{"kind", "scene"},
                                {"objects", {{{"name", "Soldier"}, {"components", {component}}}}}};
        const engine::Result<void> loaded = world.LoadSceneFromData(scene, "Bad");
        EXPECT_FALSE(loaded);
        const std::string& why = loaded.Error();
        EXPECT_NE(why.find("/Soldier"), std::string::npos) << why;
        EXPECT_NE(why.find(c.field), std::string::npos) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
    // The kit's fields come with the type as well.
    nlohmann::json good = {{"type", "AI"},     {"factionNum", 3}, {"eyeHeight", 1.5},
                           {"shootRange", 12}, {"tactics", true}, {"coverRadius", 6}};
    nlohmann::json scene = {{"kind", "scene"}, {"objects", {{{"name", "Soldier"}, {"components", {good}}}}}};
    // Loads into the same world that has just refused the bad scenes. The whole numbers 12 and 6
    // are also accepted for fractional fields.
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Good")));
    auto* ai = world.Find("Soldier")->GetComponent<npc::AI>();
    EXPECT_EQ(ai->factionNum, 3);
    EXPECT_EQ(ai->eyeHeight, 1.5f);
    EXPECT_EQ(ai->shootRange, 12.0f);
    EXPECT_TRUE(ai->tactics);
    EXPECT_EQ(ai->coverRadius, 6.0f);
}

}  // namespace npctest
