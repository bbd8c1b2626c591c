// The sight test: spawn grace, target validity, hearing, lean switching, range, the cast, the
// back-turned rule, hearing an NPC target; and the roster proposals the guard steps act on.
#include <cmath>

#include "NpcArena.h"

namespace npctest {

// Checks how an NPC decides what it sees and hears, and which target the roster hands it. Most
// tests call Arena, make a Dormant NPC, set its target fields by hand, call CanSeeTarget once and
// read the verdict from the same fields, so no routine can interfere. The others use live NPCs and
// let their guard steps ask the roster. The player rig is shared by all cases of a test, so what
// one case changes on it has to be put back before the next.
class Detection : public NpcArena {
public:
    /// An NPC whose routines never start (its spawner never calls), so that a test runs its sight
    /// test alone. Its spawn grace is long over once a second has passed.
    npc::AI* Dormant(const std::string& name, Vector3 at, int faction, float yaw = 0.0f) {
        NpcOptions o;
        o.faction = faction;
        o.yaw = yaw;
        o.configure = [](npc::AI& ai) { ai.spawned = true; };
        return MakeNpc(name, at, o);
    }
    // The second run here is what lets a Dormant NPC made right afterwards use its sight test at
    // once; without it the spawn grace would make CanSeeTarget return with nothing changed.
    void Arena() {
        Floor();
        Roster();
        MakePlayer({0, 0, 10});
        Run(1.0);
    }
};

TEST_F(Detection, AFreshNpcSeesNothingForItsFirstSecond) {
    Floor();
    Roster();
    MakePlayer({0, 0, 10});
    npc::AI* ai = MakeNpc("Enemy", {0, 0, 0}, 2);
    // Long enough for a first guard step, yet well inside the one second of grace: the roster may
    // already propose a target, but the sight test may not confirm it.
    Run(0.35);
    EXPECT_EQ(ai->target.Get(), rig.object);  // proposed by the roster at the first step after its start
    EXPECT_FALSE(ai->targetVisible);
    ASSERT_TRUE(RunUntil([&] { return ai->targetVisible; }, 3.0));
    EXPECT_GE(Now(), ai->spawnTime + 1.0f);
    // The sight test runs at intervals, not on each frame, so the first sighting may come up to
    // about a third of a second after the grace ends.
    EXPECT_LT(Now(), ai->spawnTime + 1.35f);

    // Inside the grace the sight test changes nothing at all.
    npc::AI* late = Dormant("Late", {2, 0, 0}, 2);
    late->spawnTime = Now();
    late->target = rig.object;
    late->CanSeeTarget();
    EXPECT_FALSE(late->targetVisible);
    // A distance still at 0 shows that the test returned before it even measured the target, not
    // merely that it judged it unseen.
    EXPECT_EQ(late->targetDistance, 0.0f);
}

TEST_F(Detection, TheTargetIsDroppedWhenItsBrainIsOffOrItsObjectHidden) {
    Arena();
    npc::AI* ai = Dormant("Watcher", {0, 0, 0}, 1);
    npc::AI* enemy = Dormant("Enemy", {5, 0, 3}, 2);
    // Round 0 switches off only the brain and round 1 only the object. The flags are set true
    // first, so the checks prove that the drop clears them; both switches are restored at the end
    // so that the second round tests its own cause alone.
    for (int round = 0; round < 2; ++round) {
        ai->target = &enemy->gameObject();
        ai->TargetAIComponent = enemy;
        ai->heardTarget = true;
        ai->targetVisible = true;
        if (round == 0)
            enemy->SetEnabled(false);
        else
            enemy->gameObject().SetActive(false);
        ai->CanSeeTarget();
        EXPECT_FALSE(ai->target) << round;
        EXPECT_FALSE(ai->TargetAIComponent) << round;
        EXPECT_FALSE(ai->targetVisible) << round;
        EXPECT_FALSE(ai->heardTarget) << round;
        enemy->SetEnabled(true);
        enemy->gameObject().SetActive(true);
    }
}

TEST_F(Detection, AnAllyIgnoresAnUnhurtPlayerWhoseBodyBlocksItsView) {
    Arena();
    npc::AI* ally = Dormant("Ally", {0, 0, 0}, 1);
    npc::AI* enemy = Dormant("Enemy", {0, 0, 20}, 2, 180.0f);  // the player stands between them

    // The ally is of faction 1, which is on the player's side until he hurts it: the shot 10 m
    // away leaves it without a target.
    PlayerShoots();
    ally->CanSeeTarget();
    EXPECT_FALSE(ally->heardPlayer);
    EXPECT_FALSE(ally->target);

    // The enemy is 20 m ahead and the player 10 m ahead on the same line, so the cast meets his
    // body first. That counts as a blocked view, and he does not become the target himself.
    ally->target = &enemy->gameObject();
    ally->TargetAIComponent = enemy;
    ally->targetEyeHeight = enemy->eyeHeight;
    ally->CanSeeTarget();
    EXPECT_FALSE(ally->targetVisible);
    EXPECT_TRUE(ally->sightBlocked);
    EXPECT_FALSE(ally->heardPlayer);

    // Once the player has hurt it, it turns on him and hears his shots.
    kit::DamageInfo hit;
    hit.amount = 50.0f;
    hit.fromPlayer = true;
    ally->HealthComponent->ApplyDamage(hit);
    ally->HealthComponent->ApplyDamage(hit);
    EXPECT_TRUE(ally->playerAttacked);
    // The switch from the enemy to the player happens in the damage call itself, with no step or
    // sight test in between.
    EXPECT_EQ(ally->target.Get(), rig.object);
    PlayerShoots();
    ally->CanSeeTarget();
    EXPECT_TRUE(ally->heardPlayer);
}

TEST_F(Detection, HearingThePlayersShot) {
    struct Case {
        const char* what;
        std::function<void(Detection&, npc::AI&)> arrange;
        bool heard;
    };
    // Each case changes one thing in a setup that is otherwise heard. The pairs close in on the
    // limits from both sides: 2.4 and 2.6 s for the dropped object, 1.9 and 2.1 s for the age of
    // the shot. The listen range of 9 m falls short of a player 10 m away.
    const std::vector<Case> cases = {
        {"a plain shot", [](Detection&, npc::AI&) {}, true},
        {"a silenced gun", [](Detection& t, npc::AI&) { t.rig.gun->silenced = true; }, false},
        {"2.4 s after letting go of a dragged object",
         [](Detection& t, npc::AI&) { t.rig.mover->dropTime = t.Now() - 2.4f; }, false},
        {"2.6 s after letting go", [](Detection& t, npc::AI&) { t.rig.mover->dropTime = t.Now() - 2.6f; },
         true},
        {"a shot 2.1 s old", [](Detection& t, npc::AI&) { t.rig.gun->shootStartTime = t.Now() - 2.1f; },
         false},
        {"a shot 1.9 s old", [](Detection& t, npc::AI&) { t.rig.gun->shootStartTime = t.Now() - 1.9f; },
         true},
        {"beyond the listen range", [](Detection&, npc::AI& ai) { ai.listenRange = 9.0f; }, false},
        {"busy with another NPC",
         [](Detection& t, npc::AI& ai) {
             npc::AI* other = t.Dormant("Other", {-6, 0, 0}, 1);
             ai.target = &other->gameObject();
             ai.TargetAIComponent = other;
         },
         false},
        {"already aiming at the player's body", [](Detection& t, npc::AI& ai) { ai.target = t.rig.object; },
         true},
    };
    Arena();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These two live on the shared rig and would leak from one case into the next. A drop time
        // of -100 puts the last drop far in the past.
        rig.gun->silenced = false;
        rig.mover->dropTime = -100.0f;
        npc::AI* ai = Dormant("Listener", {0, 0, 0}, 2, 180.0f);
        // Set beforehand so that the check at the end can tell whether hearing cleared it.
        ai->targetVisible = true;
        // The shot comes before arrange, so that a case which back-dates shootStartTime or
        // silences the gun has the last word.
        PlayerShoots();
        c.arrange(*this, *ai);
        ai->CanSeeTarget();
        EXPECT_EQ(ai->heardPlayer, c.heard);
        if (c.heard) {
            EXPECT_EQ(ai->PlayerGunComponent.Get(), rig.gun);
            EXPECT_EQ(ai->target.Get(), rig.object);
            EXPECT_NEAR(ai->targetEyeHeight, 0.5f, 1e-5f);
            EXPECT_FLOAT_EQ(ai->timeout, Now() + 6.0f);
            EXPECT_TRUE(ai->targetVisible);  // hearing leaves the sight result alone
        }
        world.DestroyImmediate(&ai->gameObject());
        // Only one case makes this second NPC; left in place it would stand in the arena for the
        // cases after it.
        if (engine::GameObject* other = world.Find("Other")) world.DestroyImmediate(other);
    }
}

TEST_F(Detection, AShotHeardWhileAimingAtTheLeanPointKeepsIt) {
    Arena();
    npc::AI* ai = Dormant("Listener", {0, 0, 0}, 2);
    ai->target = rig.lean;
    PlayerShoots();
    ai->CanSeeTarget();
    EXPECT_TRUE(ai->heardPlayer);
    EXPECT_EQ(ai->target.Get(), rig.lean);
    // The lean point is itself the point aimed at, so nothing is added to its height. The body's
    // origin is its centre, which is why aiming at it uses 0.5 instead.
    EXPECT_EQ(ai->targetEyeHeight, 0.0f);
    EXPECT_TRUE(ai->pursueTarget);
}

TEST_F(Detection, APlayerBehindACalmNpcGoesUnseenUntilSomethingAlertsIt) {
    struct Case {
        const char* what;
        float yaw;  // the NPC's facing; the player stands along +z
        std::function<void(Detection&, npc::AI&)> arrange;
        bool seen;
    };
    // The limit of the view lies between 110 and 120 degrees off the facing, and the memory of a
    // hit runs out between 5 and 6.5 s. Past the angle, any one of the listed alerts is enough to
    // lift the rule.
    const std::vector<Case> cases = {
        {"calm, back turned", 180.0f, [](Detection&, npc::AI&) {}, false},
        {"calm, 120 degrees off", 120.0f, [](Detection&, npc::AI&) {}, false},
        {"calm, 110 degrees off", 110.0f, [](Detection&, npc::AI&) {}, true},
        {"hit 5 s ago", 180.0f, [](Detection& t, npc::AI& ai) { ai.attackedTime = t.Now() - 5.0f; }, true},
        {"hit 6.5 s ago", 180.0f, [](Detection& t, npc::AI& ai) { ai.attackedTime = t.Now() - 6.5f; }, false},
        {"still searching", 180.0f, [](Detection& t, npc::AI& ai) { ai.timeout = t.Now() + 1.0f; }, true},
        {"heard the player", 180.0f, [](Detection&, npc::AI& ai) { ai.heardPlayer = true; }, true},
        {"the player sprints", 180.0f, [](Detection& t, npc::AI&) { t.rig.mover->sprint = true; }, true},
        {"a hunter", 180.0f, [](Detection&, npc::AI& ai) { ai.huntPlayer = true; }, true},
    };
    Arena();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sprinting is set on the shared player; the other alerts are fields of the NPC and go
        // when it is destroyed.
        rig.mover->sprint = false;
        npc::AI* ai = Dormant("Sentry", {0, 0, 0}, 2, c.yaw);
        ai->target = rig.object;
        ai->targetEyeHeight = 0.5f;
        c.arrange(*this, *ai);
        ai->CanSeeTarget();
        EXPECT_EQ(ai->targetVisible, c.seen);
        // With nothing standing between the two, being behind is the only reason for a blocked
        // view here, so the three results move together.
        EXPECT_EQ(ai->playerIsBehind, !c.seen);
        EXPECT_EQ(ai->sightBlocked, !c.seen);
        world.DestroyImmediate(&ai->gameObject());
    }
}

TEST_F(Detection, LeaningMovesARecentlyHitNpcsTargetToTheLeanPointAndBack) {
    Arena();
    npc::AI* ai = Dormant("Sentry", {0, 0, 0}, 2);
    ai->target = rig.object;
    ai->targetEyeHeight = 0.5f;
    rig.mover->leanDistance = 1.0f;  // the lean point clears the body
    rig.mover->leanAmt = 0.8f;
    // Gives the rig time to carry the lean point out to the side before the sight test aims at it.
    Run(0.5);

    ai->CanSeeTarget();  // calm: a lean changes nothing
    EXPECT_EQ(ai->target.Get(), rig.object);

    // The hit is what makes the difference: the same lean was passed over just above while the NPC
    // was calm.
    ai->attackedTime = Now();
    ai->CanSeeTarget();
    EXPECT_EQ(ai->target.Get(), rig.lean);
    EXPECT_EQ(ai->targetEyeHeight, 0.0f);
    EXPECT_TRUE(ai->targetVisible);
    EXPECT_TRUE(ai->pursueTarget);

    rig.mover->leanAmt = 0.0f;
    ai->CanSeeTarget();
    EXPECT_EQ(ai->target.Get(), rig.object);
    EXPECT_NEAR(ai->targetEyeHeight, 0.5f, 1e-5f);
    EXPECT_FALSE(ai->pursueTarget);

    // Within 2 m the body is the target whatever the lean.
    rig.mover->leanAmt = 0.8f;
    ai->CanSeeTarget();
    // Makes sure the lean point was taken again at 10 m, so that the return to the body below can
    // come only from the distance of 1.5 m.
    ASSERT_EQ(ai->target.Get(), rig.lean);
    rig.PlaceFeet({0, 0, 1.5f});
    ai->CanSeeTarget();
    EXPECT_EQ(ai->target.Get(), rig.object);
}

TEST_F(Detection, TheCastIsMadeAtExactlyTheRangeAndNotBeyondIt) {
    Arena();
    npc::AI* ai = Dormant("Sentry", {0, 0, 0}, 2);
    ai->target = rig.object;
    ai->targetEyeHeight = 0.5f;
    ai->CanSeeTarget();
    ASSERT_TRUE(ai->targetVisible);
    // The distance the NPC itself measured is reused as its range, so the comparison is made on
    // the very same float and no rounding can tip it.
    const float d = ai->targetDistance;
    EXPECT_EQ(ai->targetDirection, glm::normalize(ai->targetPos - ai->EyePoint()));

    ai->attackRangeAmt = d;
    // Emptied before each look, so that hits found afterwards belong to that look and an empty
    // list means that no cast was made.
    ai->hits.clear();
    ai->CanSeeTarget();
    EXPECT_TRUE(ai->targetVisible);
    EXPECT_FALSE(ai->sightBlocked);
    ASSERT_FALSE(ai->hits.empty());
    EXPECT_EQ(ai->attackHit.gameObject.Get(), rig.object);

    // The next float below d puts the target out of range by the smallest step there is. Together
    // with the look above this pins the rule: a distance equal to the range still counts as
    // inside.
    ai->attackRangeAmt = std::nextafter(d, 0.0f);
    ai->hits.clear();
    ai->CanSeeTarget();
    EXPECT_FALSE(ai->targetVisible);
    EXPECT_TRUE(ai->sightBlocked);
    EXPECT_TRUE(ai->hits.empty());  // no cast at all
}

TEST_F(Detection, AWallBlocksAndACastThatMeetsNothingCountsAsSeen) {
    Arena();
    npc::AI* ai = Dormant("Ally", {0, 0, 0}, 1);
    npc::AI* enemy = Dormant("Enemy", {8, 0, 0}, 2);
    ai->target = &enemy->gameObject();
    ai->TargetAIComponent = enemy;
    ai->targetEyeHeight = enemy->eyeHeight;
    ai->CanSeeTarget();
    EXPECT_TRUE(ai->targetVisible);
    // The collider met may sit on a body part below the enemy's root, so the check asks for
    // descent from the root and not for the root itself.
    EXPECT_TRUE(ai->attackHit.gameObject->transform().IsChildOf(enemy->transform()));

    // Only the colliders go; the brain and the object stay on, so the target remains valid. The
    // rule shown is that a view is blocked by something met on the way, not by failing to meet the
    // target.
    for (const auto& c : enemy->colliders) c->SetEnabled(false);
    ai->CanSeeTarget();
    EXPECT_TRUE(ai->hits.empty());
    EXPECT_TRUE(ai->targetVisible);

    // Stands halfway to the enemy at x 8. The enemy's colliders are still off, so the wall alone
    // decides this look.
    Wall({4, 0, 0}, {0.4f, 3.0f, 4.0f});
    ai->CanSeeTarget();
    EXPECT_FALSE(ai->targetVisible);
    EXPECT_TRUE(ai->sightBlocked);
}

TEST_F(Detection, AnNpcTargetBehindAWallIsHeardWhileItFiresNearby) {
    Arena();
    Wall({4, 0, 0}, {0.4f, 3.0f, 4.0f});
    npc::AI* ai = Dormant("Ally", {0, 0, 0}, 1);
    npc::AI* enemy = Dormant("Enemy", {8, 0, 0}, 2);
    // Sets the target afresh and wipes what an earlier look left behind, so heardTarget and
    // timeout can only come from the next call.
    auto aim = [&] {
        ai->target = &enemy->gameObject();
        ai->TargetAIComponent = enemy;
        ai->targetEyeHeight = enemy->eyeHeight;
        ai->heardTarget = false;
        ai->timeout = 0.0f;
    };
    aim();
    enemy->attackTime = Now() - 0.1f;  // its hold is over
    ai->CanSeeTarget();
    EXPECT_FALSE(ai->heardTarget);

    // attackTime is the end of the hold that follows a shot, so a value in the future means the
    // enemy fired a moment ago. The value 0.1 s in the past above stood for a gun gone quiet.
    enemy->attackTime = Now() + 1.5f;
    ai->CanSeeTarget();
    EXPECT_TRUE(ai->heardTarget);
    EXPECT_FLOAT_EQ(ai->timeout, Now() + 6.0f);
    EXPECT_FALSE(ai->targetVisible);

    aim();
    // The enemy is 8 m away and its attackTime still lies ahead, so the shorter range is the only
    // thing that changed.
    ai->listenRange = 7.5f;
    ai->CanSeeTarget();
    EXPECT_FALSE(ai->heardTarget);
}

TEST_F(Detection, ALargeCrowdCastsInLegsAndStopsWhereTheViewIsDecided) {
    // The same scenes seen from a small roster (one cast the whole way) and from one past the large
    // crowd (legs): the verdicts agree, and the legs end at what decided them.
    Arena();
    npc::AI* watcher = Dormant("Watcher", {0, 0, 0}, 2);
    npc::AI* enemy = Dormant("Enemy", {-20, 0, 0}, 1, 90.0f);
    engine::GameObject* wall = Wall({0, 0, 5}, {2.0f, 3.0f, 0.4f});
    wall->SetActive(false);
    npc::AI* mate = Dormant("Mate", {0, 0, 1.2f}, 2);
    mate->gameObject().SetActive(false);
    std::vector<kit::NpcBrain*> fillers;
    // Plain brains serve as fillers, since only their number in the roster matters. Added to the
    // soldiers already registered, they bring it past kLargeCrowd.
    for (int i = 0; i < npc::AI::kLargeCrowd; ++i)
        fillers.push_back(world.CreateGameObject("Filler")->AddComponent<kit::NpcBrain>());
    Run(0.05);  // the soldiers' first starts find the roster

    // Tells whether the last look's cast met the given object or one of its parts. IsChildOf
    // counts the object itself, which the player needs, as his collider is on the root.
    auto hitOn = [](const npc::AI& ai, const engine::GameObject& go) {
        for (const physics::RaycastHit& h : ai.hits)
            if (h.gameObject && h.gameObject->transform().IsChildOf(go.transform())) return true;
        return false;
    };
    // Looks once at the target with the crowd made large or small first. Calls with true and false
    // alternate, so each filler is entered in the roster once at a time. The former hits are
    // cleared, so the caller must read them before looking again.
    auto look = [&](bool large, engine::GameObject& target, float aimHeight) {
        for (kit::NpcBrain* f : fillers)
            if (large)
                Roster()->Register(f);
            else
                Roster()->Unregister(f);
        EXPECT_EQ(watcher->InLargeCrowd(), large);
        watcher->target = &target;
        // The brain has to match the target: none for the player, the enemy's own for the enemy.
        watcher->TargetAIComponent = &target == rig.object ? nullptr : enemy;
        watcher->targetEyeHeight = aimHeight;
        watcher->hits.clear();
        watcher->attackHit = {};
        watcher->CanSeeTarget();
        return watcher->targetVisible;
    };

    struct Case {
        const char* scene;
        Vector3 player;
        bool wall, mate, npcTarget, visible;
    };
    const Case cases[] = {
        {"the player in the open, 10 m ahead", {0, 0, 10}, false, false, false, true},
        {"the enemy in the open, 20 m aside", {0, 0, 10}, false, false, true, true},
        {"the player behind a wall", {0, 0, 10}, true, false, false, false},
        {"a mate just in front", {0, 0, 10}, false, true, false, false},
        {"the calm soldier's back to the player", {0, 0, -10}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        rig.PlaceFeet(c.player);
        wall->SetActive(c.wall);
        mate->gameObject().SetActive(c.mate);
        engine::GameObject& target = c.npcTarget ? enemy->gameObject() : *rig.object;
        const float aim = c.npcTarget ? enemy->eyeHeight : 0.5f;

        EXPECT_EQ(look(false, target, aim), c.visible);
        // Kept in a variable because the look with the large crowd clears the hits it is read
        // from.
        const bool wholeCastMetTarget = hitOn(*watcher, target);
        EXPECT_EQ(look(true, target, aim), c.visible);
        if (c.visible) {
            ASSERT_TRUE(watcher->attackHit.gameObject);
            EXPECT_TRUE(watcher->attackHit.gameObject->transform().IsChildOf(target.transform()));
        }
        if (c.wall || c.mate) {
            // The whole cast runs on past the blocker to the target; the legs stop at the blocker.
            EXPECT_TRUE(wholeCastMetTarget);
            EXPECT_FALSE(hitOn(*watcher, target));
        }
        if (c.mate) {
            EXPECT_FALSE(hitOn(*watcher, *wall));
        }
        // Here the back-turned rule settles the matter before any cast, so neither crowd size has
        // anything to cast for.
        if (c.player.z < 0.0f) {
            EXPECT_TRUE(watcher->hits.empty());  // no cast at all
        }
    }
}

// The same setup, used for what the roster proposes to an NPC and not for what the NPC then makes
// of it.
class Proposals : public Detection {};

TEST_F(Proposals, ACrouchingOrProneStrangerIsProposedOnlyWithinTheSneakRange) {
    struct Case {
        const char* what;
        bool crouched, prone;
        float distance;
        bool proposed;
    };
    // 30 m range, sneak factor 0.4: crouching within 12 m, prone within 9 m.
    const Case cases[] = {
        {"standing at 29 m", false, false, 29.0f, true},    {"crouching at 11.8 m", true, false, 11.8f, true},
        {"crouching at 12.2 m", true, false, 12.2f, false}, {"prone at 8.8 m", false, true, 8.8f, true},
        {"prone at 9.2 m", false, true, 9.2f, false},
    };
    Floor();
    Roster();
    MakePlayer({0, 0, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.mover->crouched = c.crouched;
        rig.mover->prone = c.prone;
        npc::AI* ai = MakeNpc("Guard", {0, 0, 0}, 2);
        // The roster measures origin to origin: the player's is the centre of his body.
        const float dy = 1.0f - ai->transform().Position().y;
        rig.PlaceFeet({0, 0, std::sqrt(c.distance * c.distance - dy * dy)});
        // Still inside the first second, when the sight test changes nothing, so the target found
        // here is the roster's choice alone.
        Run(0.35);  // the first guard step after the first start runs the look-up
        EXPECT_EQ(ai->target.Get() == rig.object, c.proposed);
        if (!c.proposed) {
            // Hearing him lifts the sneak limit: the player crouching at 12.2 m was just beyond 12
            // m, but is well inside the full 30 m. The roster is asked directly, without waiting
            // for the next guard step.
            ai->heardPlayer = true;  // heard: the full range applies
            roster->FindClosestTarget(ai->gameObject(), *ai, ai->transform().Position(), ai->attackRangeAmt,
                                      ai->factionNum);
            EXPECT_EQ(ai->target.Get(), rig.object);
        }
        world.DestroyImmediate(&ai->gameObject());
    }
}

TEST_F(Proposals, TheNearestHostileWinsAndThePlayerOnlyWhenStrictlyNearer) {
    Floor();
    Roster();
    MakePlayer({0, 0, -20});
    // A and B are both exactly 6 m from the guard, the player is 20 m away, and the friend at 2 m
    // is nearest but of the guard's own faction. A wins the tie because it was made, and so
    // registered, before B.
    npc::AI* a = Dormant("A", {6, 0, 0}, 1);
    npc::AI* b = Dormant("B", {-6, 0, 0}, 1);
    Dormant("Friend", {0, 0, 2}, 2);
    world.Step();  // first starts: all registered
    npc::AI* ai = MakeNpc("Guard", {0, 0, 0}, 2);
    Run(0.35);
    EXPECT_EQ(ai->target.Get(), &a->gameObject());  // a tie: the earlier in the roster
    EXPECT_EQ(ai->TargetAIComponent.Get(), a);
    EXPECT_EQ(ai->targetEyeHeight, a->ChestHeight());
    EXPECT_NE(ai->target.Get(), &b->gameObject());
}

}  // namespace npctest

namespace npctest {

// An ally hidden behind a wall is nearer than the player, who stands in plain view and fires: the
// enemy takes the player it sees, not the ally it cannot, and so hears and engages him.
TEST_F(Proposals, ATargetInSightWinsOverANearerOneBehindAWall) {
    Floor();
    Roster();
    MakePlayer({0, 0, 14});
    // The enemy's line to the ally passes z 2 at x -5, behind this wall, which spans x -6.5 to
    // -4.5. Its line to the player passes there at about x -3.4, in the clear. The ally is about
    // 4.5 m away and the player about 14.6 m.
    Wall({-5.5f, 0, 2}, {2.0f, 3.0f, 0.4f});
    npc::AI* ally = Dormant("Ally", {-6, 0, 4}, 1);
    world.Step();  // the ally registers
    npc::AI* enemy = MakeNpc("Enemy", {-4, 0, 0}, 2);
    // Runs past the one second of grace, so the choice has been made with the enemy able to see.
    Run(1.5);
    ASSERT_NE(enemy->target.Get(), &ally->gameObject()) << "the ally behind the wall is passed over";
    EXPECT_EQ(enemy->target.Get(), rig.object);
    EXPECT_FLOAT_EQ(enemy->targetEyeHeight, 0.5f) << "the player's chest";

    // With the player out of sight too, the nearest is taken as before.
    Wall({-2, 0, 8}, {12.0f, 3.0f, 0.4f});
    // The old target and the memory of the shot are cleared, so the look-up starts without
    // anything in the player's favour.
    enemy->target = nullptr;
    enemy->heardPlayer = false;
    kit::NpcRoster::SightTest sees = [&](engine::GameObject& c, float h) { return enemy->CanSee(c, h); };
    // With no candidate passing the sight test, the test no longer decides and distance does: the
    // ally at about 4.5 m is taken before the player.
    roster->FindClosestTarget(enemy->gameObject(), *enemy, enemy->transform().Position(), 30.0f, 2, sees);
    EXPECT_EQ(enemy->target.Get(), &ally->gameObject());
}

}  // namespace npctest
