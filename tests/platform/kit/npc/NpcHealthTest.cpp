/*
 * Follows an NPC's hit points from the first hit to the removal of the body. Hits go into
 * NpcHealth, which is expected to refuse bad amounts, scale player bullets from behind, turn the
 * brain on its attacker and, at zero, raise Died before the rest of the death handling. That order
 * matters: listeners see the NPC still enabled and in its roster, and afterwards it is out of the
 * roster, switched off, without colliders and laid down, replaced or destroyed. Listeners on Died
 * and the counters of the brain double make these steps visible.
 */
#include <cmath>
#include <limits>

#include "NpcTestSupport.h"
#include "platform/engine/Template.h"
#include "platform/kit/SquadSpawner.h"

namespace npctest {
namespace {

using kit::NpcBrain;
using kit::NpcHealth;

class NpcHealthTest : public KitNpcTest {
protected:
    /// Counts `Died` and notes what the NPC looked like when it was raised.
    struct DeathWatch {
        // A count and not a flag, so that a second raise would show up.
        int count = 0;
        NpcBrain* sender = nullptr;
        bool registeredDuringRaise = false;
        bool brainEnabledDuringRaise = false;
        // May stay null when a test has no roster, and registeredDuringRaise then reads false.
        kit::NpcRoster* roster = nullptr;
        void OnDied(NpcBrain* s, const engine::EventArgs&) {
            ++count;
            sender = s;
            // Has to be asked inside the handler, because the NPC has left the roster once
            // ApplyDamage returns.
            registeredDuringRaise = roster && roster->IsRegistered(s);
            brainEnabledDuringRaise = s->IsEnabled();
        }
    };
};

TEST_F(NpcHealthTest, DiesOnceWhenHitPointsFirstReachZeroAndIgnoresLaterDamage) {
    struct Case {
        float hitPoints;
        std::vector<float> hits;
        int hitThatKills;  // index into hits, -1 for none
    };
    const std::vector<Case> cases = {
        {30.0f, {10.0f, 10.0f, 10.0f, 10.0f}, 2},  // exactly zero
        {30.0f, {25.0f, 25.0f, 25.0f}, 1},         // below zero
        {30.0f, {100.0f}, 0},                      // overkill on the first hit
        {30.0f, {10.0f, 0.0f, 19.9f}, -1},         // a sliver left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hitPoints << " hits " << c.hits.size());
        TestBrain* npc = MakeNpc("Npc", {}, 2, c.hitPoints);
        DeathWatch watch;
        npc->Died.Add(&watch, &DeathWatch::OnDied);
        NpcHealth* health = npc->GetComponent<NpcHealth>();
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            const float before = health->hitPoints;
            health->ApplyDamage(Hit(c.hits[i]));
            // True from the killing hit onward. With 30 hit points and hits of 10, index 2 kills,
            // so hits 2 and 3 both expect a dead NPC and a Died count of 1.
            const bool shouldBeDead = c.hitThatKills >= 0 && int(i) >= c.hitThatKills;
            EXPECT_EQ(health->IsDead(), shouldBeDead) << "after hit " << i;
            EXPECT_EQ(watch.count, shouldBeDead ? 1 : 0) << "after hit " << i;
            if (c.hitThatKills >= 0 && int(i) > c.hitThatKills) {
                // Compared exactly and not within a tolerance, since an ignored hit must leave the
                // very same value.
                EXPECT_EQ(health->hitPoints, before) << "damage to the dead must change nothing";
                // The killing hit counts as damage too: with index 2 as the killer the hook ran
                // three times, and the fourth hit adds nothing.
                EXPECT_EQ(npc->damagedHooks, c.hitThatKills + 1);
            }
        }
        EXPECT_EQ(npc->deathHooks, watch.count);
        if (watch.count) {
            EXPECT_EQ(watch.sender, npc);
        }
        // Destroyed inside the loop body, so the NPC is gone before the watch registered on it
        // goes out of scope.
        world.DestroyImmediate(&npc->gameObject());
    }
}

TEST_F(NpcHealthTest, DiedIsRaisedBeforeTheDeathHandlingWithTheVoiceStopped) {
    kit::NpcRoster* roster = MakeRoster();
    TestBrain* npc = MakeNpc("Npc", {}, 2, 10.0f);
    roster->Register(npc);
    // The brain gets its roster directly here. The next test leaves this unset and relies on the
    // roster being found.
    npc->RosterComponent = roster;
    auto* voice = npc->gameObject().AddComponent<audio::AudioSource>();
    voice->playOnAwake = false;
    voice->clip = Clip();
    // A looping clip can't run out by itself, so silence inside the handler means that the death
    // stopped it.
    voice->loop = true;
    voice->Play();
    npc->vocalFx = voice;
    ASSERT_TRUE(voice->IsPlaying());

    DeathWatch watch;
    watch.roster = roster;
    bool voiceStoppedFirst = false;
    // Looks at the voice while Died is being raised. A check after ApplyDamage could not tell
    // whether the voice stopped before the raise or after it.
    struct VoiceCheck {
        audio::AudioSource* voice;
        bool* stopped;
        void OnDied(NpcBrain*, const engine::EventArgs&) { *stopped = !voice->IsPlaying(); }
    } check{voice, &voiceStoppedFirst};
    npc->Died.Add(&watch, &DeathWatch::OnDied);
    npc->Died.Add(&check, &VoiceCheck::OnDied);

    npc->GetComponent<NpcHealth>()->ApplyDamage(Hit(50.0f));
    EXPECT_EQ(watch.count, 1);
    EXPECT_TRUE(watch.registeredDuringRaise) << "Died comes before the NPC leaves the roster";
    EXPECT_TRUE(watch.brainEnabledDuringRaise);
    EXPECT_TRUE(voiceStoppedFirst);
    EXPECT_FALSE(roster->IsRegistered(npc));
}

TEST_F(NpcHealthTest, DeadNpcLeavesRosterAndSpawnerStopsRoutinesAndLosesColliders) {
    kit::NpcRoster* roster = MakeRoster();
    // Placed at x = 5, which is where the ray further down looks for the body.
    auto* spawner = Make("Spawner", {5.0f, 0.0f, 0.0f})->AddComponent<kit::SquadSpawner>();
    auto tpl = std::make_unique<engine::Template>();
    tpl->SetData(
        {{"name", "Soldier"},
         {"layer", kNpcBodyLayer},
         {"components",
          {{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
           {{"type", "TestBrain"}, {"factionNum", 2}},
           {{"type", "NpcHealth"}, {"hitPoints", 40}}}},
         {"children",
          {{{"name", "Head"},
            {"layer", kHitZoneLayer},
            {"position", {0, 1.7, 0}},
            {"components", {{{"type", "SphereCollider"}, {"radius", 0.15}}, {{"type", "HitZone"}}}}}}}},
        "<test>");
    // The spawner gets a bare pointer, so tpl has to stay alive while it spawns.
    spawner->npcTemplates = {tpl.get()};
    engine::GameObject* go = spawner->SpawnNpc();
    ASSERT_NE(go, nullptr) << (world.log.Entries().empty() ? "" : world.log.Entries().back().text);
    auto* brain = go->GetComponent<TestBrain>();
    roster->Register(brain);
    // Starts a routine on the brain so that there is something for the death to stop. The tick
    // count is checked to be above zero first, as a routine that never ran would prove nothing.
    brain->StartCoroutine(brain->TickCo());
    world.RunFrames(3);
    const int ticksBefore = brain->ticks;
    ASSERT_GT(ticksBefore, 0);
    ASSERT_EQ(spawner->LivingCount(), 1);

    // Collected while the NPC is alive, so the same two, the body capsule and the head sphere, can
    // be checked again after its death.
    auto colliders = go->GetComponentsInChildren<physics::Collider>(true);
    ASSERT_EQ(colliders.size(), 2u);
    for (auto* c : colliders) ASSERT_TRUE(c->IsInQueries());

    // The template gives this zone neither a health reference nor a multiplier. The 40 damage
    // kills 40 hit points only if the zone finds the health on its parent and passes on at least
    // the full amount.
    go->GetComponentInChildren<kit::HitZone>()->ApplyDamage(Hit(40.0f));
    ASSERT_TRUE(go->GetComponent<NpcHealth>()->IsDead());

    EXPECT_FALSE(roster->IsRegistered(brain)) << "found through the \"NPC Manager\" object";
    // The living count drops with the death, while the number spawned so far stays.
    EXPECT_EQ(spawner->LivingCount(), 0);
    EXPECT_EQ(spawner->SpawnedCount(), 1);
    EXPECT_FALSE(brain->IsEnabled()) << "a dead NPC's brain is off, so others drop it as a target";
    EXPECT_EQ(brain->deathHooks, 1);
    for (auto* c : colliders) EXPECT_FALSE(c->IsInQueries());
    // Runs along z at the height where the head was, through the place of the spawner, and would
    // meet any collider still answering queries.
    EXPECT_TRUE(physics::Physics::Of(world).RaycastAll({5.0f, 1.7f, -5.0f}, {0, 0, 1}, 20.0f).empty())
        << "no ray meets a dead body";

    world.RunFrames(5);
    EXPECT_EQ(brain->ticks, ticksBefore) << "every routine of the NPC stopped";
    // Laid on its back: the body's up now lies flat.
    EXPECT_NEAR(go->transform().Up().y, 0.0f, 1e-4f);
    // Neither removeBody, deadReplacement nor bodyRemoveDelay is set, so the laid body has to
    // stay.
    EXPECT_FALSE(go->IsPendingDestroy());
}

TEST_F(NpcHealthTest, BodyIsReplacedRemovedOrLaidDown) {
    // Owns the template, while deadReplacement holds only a pointer to it. It must outlive the
    // step in which the body is replaced.
    auto corpse = std::make_unique<engine::Template>();
    corpse->SetData({{"name", "Corpse"}}, "<test>");

    TestBrain* replaced = MakeNpc("Replaced", {1.0f, 0.0f, 2.0f}, 2, 1.0f);
    replaced->GetComponent<NpcHealth>()->deadReplacement = corpse.get();
    TestBrain* removed = MakeNpc("Removed", {}, 2, 1.0f);
    removed->GetComponent<NpcHealth>()->removeBody = true;
    TestBrain* timed = MakeNpc("Timed", {}, 2, 1.0f);
    timed->GetComponent<NpcHealth>()->bodyRemoveDelay = 0.5f;

    // A Ref reads as empty once its object is destroyed, where a plain pointer would be left
    // dangling.
    engine::Ref<engine::GameObject> replacedGo(&replaced->gameObject()), removedGo(&removed->gameObject()),
        timedGo(&timed->gameObject());
    for (TestBrain* b : {replaced, removed, timed}) b->GetComponent<NpcHealth>()->ApplyDamage(Hit(5.0f));
    // One step is enough for the replaced and the removed NPC to go, but far less than the 0.5 s
    // of the timed one, which must still be there.
    world.Step();
    EXPECT_TRUE(replacedGo.IsEmpty());
    EXPECT_TRUE(removedGo.IsEmpty());
    ASSERT_FALSE(timedGo.IsEmpty());
    engine::GameObject* body = world.Find("Corpse");
    ASSERT_NE(body, nullptr);
    // The replacement has to appear where the NPC stood.
    EXPECT_NEAR(glm::distance(body->transform().Position(), math::Vector3(1.0f, 0.0f, 2.0f)), 0.0f, 1e-5f);
    world.RunSeconds(0.6);
    EXPECT_TRUE(timedGo.IsEmpty()) << "a laid body goes after bodyRemoveDelay";
}

TEST_F(NpcHealthTest, HitReactionTurnsTheNpcOnItsAttackerAsTheRulesSay) {
    // Unknown stands for a hit that carries no source and isn't marked as coming from the player.
    enum class Attacker { Player, OtherFaction, SameFaction, Unknown };
    struct Case {
        const char* name;
        float hitPointsBefore;  // of 100 initial
        Attacker attacker;
        bool explosive;
        bool hunter;
        bool ignoreFriendlyFire;
        bool alreadyDamaged;
        bool reacts;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // name                                   hp before  attacker                explo  hunter ignFF  reacted reacts
        {"player, healthy NPC",                    100.0f, Attacker::Player,       false, false, false, false, false},
        {"player, exactly 0.65 left",               65.0f, Attacker::Player,       false, false, false, false, false},
        {"player, wounded",                         64.0f, Attacker::Player,       false, false, false, false, true},
        {"player, wounded, friendly fire ignored",  64.0f, Attacker::Player,       false, false, true,  false, false},
        {"player, wounded, explosion",              64.0f, Attacker::Player,       true,  false, false, false, false},
        {"player, wounded hunter",                  64.0f, Attacker::Player,       false, true,  false, false, false},
        {"player, reacted already",                 64.0f, Attacker::Player,       false, false, false, true,  false},
        {"other faction NPC",                       64.0f, Attacker::OtherFaction, false, false, false, false, true},
        {"same faction NPC",                        64.0f, Attacker::SameFaction,  false, false, false, false, false},
        {"unknown cause",                           64.0f, Attacker::Unknown,      false, false, false, false, false},
    };
    // clang-format on
    PlayerDouble* player = MakePlayer({0.0f, 0.0f, -10.0f});
    player->height = 1.8f;
    // The attackers are shared by the cases. The NPC under test is of faction 1, so faction 3 is
    // an enemy to it and the one called Friend shares its faction.
    TestBrain* shooter = MakeNpc("Shooter", {10.0f, 0.0f, 0.0f}, 3);
    shooter->eyeHeight = 1.5f;
    TestBrain* friendOf = MakeNpc("Friend", {-10.0f, 0.0f, 0.0f}, 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool reacts = c.reacts;
        TestBrain* npc = MakeNpc("Npc", {}, 1, 100.0f);
        npc->playerObj = &player->gameObject();
        npc->huntPlayer = c.hunter;
        npc->ignoreFriendlyFire = c.ignoreFriendlyFire;
        // Set by hand to stand for an earlier reaction, after which a further hit must not choose
        // a target again.
        npc->damaged = c.alreadyDamaged;
        auto* health = npc->GetComponent<NpcHealth>();
        // Brings the NPC down through a real hit, for instance 36 damage for a case at 64. Writing
        // 64 into hitPoints instead would make that the initial value, and the NPC would count as
        // unhurt.
        health->ApplyDamage(Hit(100.0f - c.hitPointsBefore, false));  // sets the initial 100, no attacker
        ASSERT_EQ(npc->damaged, c.alreadyDamaged) << "a hit with no known attacker turns the NPC on no one";
        // Moves the clock on, so the stamp checked below can only come from the second hit.
        world.RunSeconds(0.5);

        kit::DamageInfo info = Hit(1.0f, c.attacker == Attacker::Player, nullptr, c.explosive);
        if (c.attacker == Attacker::Player) info.source = &player->gameObject();
        if (c.attacker == Attacker::OtherFaction) info.source = &shooter->gameObject();
        if (c.attacker == Attacker::SameFaction) info.source = &friendOf->gameObject();
        // Takes one more point. The case at 65 falls to 64 by this and still must not react, so
        // the 0.65 limit is measured before the damage is taken off.
        health->ApplyDamage(info);

        EXPECT_FLOAT_EQ(npc->attackedTime, world.time.Now()) << "every hit stamps attackedTime";
        EXPECT_EQ(npc->damaged, reacts || c.alreadyDamaged);
        if (!reacts) {
            EXPECT_TRUE(npc->target.IsEmpty());
            EXPECT_FALSE(npc->playerAttacked);
        } else if (c.attacker == Attacker::Player) {
            EXPECT_EQ(npc->target.Get(), &player->gameObject());
            // A quarter of the player's height of 1.8, which makes 0.45.
            EXPECT_FLOAT_EQ(npc->targetEyeHeight, 1.8f * 0.25f);
            EXPECT_TRUE(npc->playerAttacked);
            // The player has no brain, so the reference to an NPC target must be empty while he is
            // the target.
            EXPECT_TRUE(npc->TargetAIComponent.IsEmpty());
        } else {
            EXPECT_EQ(npc->target.Get(), &shooter->gameObject());
            EXPECT_EQ(npc->TargetAIComponent.Get(), shooter);
            // The body's centre lies at 0.9, and a quarter of 1.8 adds 0.45.
            EXPECT_FLOAT_EQ(npc->targetEyeHeight, 1.35f)
                << "the chest of its 1.8 m body, below its eyes at 1.5 m";
            EXPECT_FALSE(npc->playerAttacked);
        }
        world.DestroyImmediate(&npc->gameObject());
    }
}

TEST_F(NpcHealthTest, BackStabMultiplierAppliesOnlyToPlayerBulletsFromBehind) {
    TestBrain* npc = MakeNpc("Npc", {}, 2, 100.0f);
    auto* health = npc->GetComponent<NpcHealth>();
    health->backStabMultiplier = 3.0f;
    // Each of the first three hits misses one condition and takes the plain 10: not from behind,
    // not from the player, then an explosion. That leads from 100 to 70.
    health->ApplyDamage(Hit(10.0f));
    EXPECT_FLOAT_EQ(health->hitPoints, 90.0f);
    npc->playerIsBehind = true;
    health->ApplyDamage(Hit(10.0f, false));
    EXPECT_FLOAT_EQ(health->hitPoints, 80.0f);
    health->ApplyDamage(Hit(10.0f, true, nullptr, true));
    EXPECT_FLOAT_EQ(health->hitPoints, 70.0f);
    // Only this hit meets all three conditions and takes 10 x 3 = 30, leaving 40.
    health->ApplyDamage(Hit(10.0f));
    EXPECT_FLOAT_EQ(health->hitPoints, 40.0f);
}

TEST_F(NpcHealthTest, BadDamageIsRefusedWithAMessage) {
    TestBrain* npc = MakeNpc("Npc", {}, 2, 10.0f);
    auto* health = npc->GetComponent<NpcHealth>();
    // Applied as they are, -5 would heal, infinity would kill outright, and NaN would leave hit
    // points that compare false against zero, so the NPC could not die.
    for (float bad :
         {-5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Cleared each round, so every value has to cause a message of its own.
        world.log.ClearEntries();
        health->ApplyDamage(Hit(bad));
        EXPECT_TRUE(world.log.Contains("NpcHealth on /Npc", true)) << bad;
    }
    EXPECT_FLOAT_EQ(health->hitPoints, 10.0f);
    EXPECT_FALSE(health->IsDead());
    // The value of a brain that was never hit. A refused hit must not stamp the time of attack.
    EXPECT_EQ(npc->attackedTime, -16.0f);
}

TEST_F(NpcHealthTest, AHandlerThatDestroysTheNpcDuringDiedIsSafe) {
    TestBrain* npc = MakeNpc("Npc", {}, 2, 10.0f);
    struct Killer {
        engine::World* world;
        // Destroys the NPC while its own ApplyDamage is still on the call stack. Whatever follows
        // the raise must therefore not touch the NPC without checking that it still exists.
        void OnDied(NpcBrain* s, const engine::EventArgs&) { world->DestroyImmediate(&s->gameObject()); }
    } killer{&world};
    npc->Died.Add(&killer, &Killer::OnDied);
    engine::Ref<engine::GameObject> go(&npc->gameObject());
    npc->GetComponent<NpcHealth>()->ApplyDamage(Hit(20.0f));
    EXPECT_TRUE(go.IsEmpty());
    // Gives anything the death left scheduled a chance to run after the NPC is gone.
    world.RunFrames(2);
}

}  // namespace
}  // namespace npctest
