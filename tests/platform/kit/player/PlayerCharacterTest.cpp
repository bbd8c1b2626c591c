/*
 * Checks the player's hit points, the events raised when they change or run out, and the report of
 * headshots on NPCs. Damage is applied directly for the health rules, while the headshot tests
 * mostly fire the rig's pistol at NPCs. Counter objects subscribed to the events record the
 * senders, and their onRaise hooks note the state at the moment of the event, so the order of
 * report, damage and death can be compared.
 */
#include <cmath>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "support/ResultCheck.h"

namespace playertest {
namespace {

using PlayerCharacterTest = PlayerKitTest;

// Fills in only the amount and leaves the other fields at their defaults.
kit::DamageInfo Hit(float amount) {
    kit::DamageInfo info;
    info.amount = amount;
    return info;
}

TEST_F(PlayerCharacterTest, PlayerStartSetsTimeScaleBackToOne) {
    // A level loaded from the pause screen or a finished mission arrives with the clock frozen.
    world.time.SetTimeScale(0.0f);
    // The returned rig is not needed: loading it runs the player's start, which is what resets the
    // scale.
    LoadRig();
    EXPECT_EQ(world.time.TimeScale(), 1.0f);
    // Checks that the clock really moves again, not just that the scale reads 1: 60 frames must
    // add one second.
    const float before = world.time.Now();
    world.RunFrames(60);
    EXPECT_NEAR(world.time.Now() - before, 1.0f, 1e-3f);
}

TEST_F(PlayerCharacterTest, WeaponSetFoundOnActivationLookControllerAtStart) {
    // Loads the scene directly instead of through LoadRig, so the references can be read before
    // the first step. The weapon set, locks and mover are there after activation; Look() stays
    // null until the step runs the start.
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(RigScene(), "Level")));
    auto* pc = world.Find("FPS Player")->GetComponent<kit::PlayerCharacter>();
    // Activation only: the mission controller subscribes to the guns here.
    EXPECT_EQ(pc->Arsenal(), world.Find("Weapons")->GetComponent<kit::PlayerArsenal>());
    EXPECT_EQ(pc->Locks(), world.Find("FPS Player")->GetComponent<kit::InputLocks>());
    EXPECT_EQ(pc->Mover(), world.Find("FPS Player")->GetComponent<kit::PlayerMover>());
    EXPECT_EQ(pc->Look(), nullptr);
    world.Step();
    EXPECT_EQ(pc->Look(), world.Find("Look Pivot")->GetComponent<kit::LookController>());
}

TEST_F(PlayerCharacterTest, DiesOnceWhenDamageLeavesHitPointsBelowOne) {
    struct Case {
        std::vector<float> hits;
        int diedAfterHit;  // one-based; 0 = never
        float hitPoints;
    };
    const Case cases[] = {
        {{99.0f}, 0, 1.0f},                 // exactly 1 is alive
        {{99.0f, 0.5f}, 2, 0.5f},           // 0.5 left: dead, the value kept
        {{150.0f}, 1, -50.0f},              // overkill keeps the raw value
        {{100.0f, 10.0f, 10.0f}, 1, 0.0f},  // later hits set 0 and raise no second death
    };
    for (const Case& c : cases) {
        // A world of its own for each case, so hit points start at 100 and no earlier death or
        // subscriber carries over. The character stands alone here, without weapons or view.
        engine::World w;
        w.log.SetEcho(false);
        kit::RegisterTypes(w);
        auto* pc = w.CreateGameObject("FPS Player")->AddComponent<kit::PlayerCharacter>();
        Counter<kit::PlayerCharacter*> died;
        pc->Died.Add(&died, &Counter<kit::PlayerCharacter*>::On);
        int diedAt = 0;
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            pc->ApplyDamage(Hit(c.hits[i]));
            // Notes the first hit after which a death has been raised. A second death would leave
            // this number as it is, so the count is checked separately below.
            if (died.Count() == 1 && diedAt == 0) diedAt = int(i) + 1;
        }
        const std::string label =
            "hits " + std::to_string(c.hits.size()) + " first " + std::to_string(c.hits[0]);
        EXPECT_EQ(died.Count(), c.diedAfterHit ? 1 : 0) << label;
        EXPECT_EQ(diedAt, c.diedAfterHit) << label;
        EXPECT_FLOAT_EQ(pc->HitPoints(), c.hitPoints) << label;
        // senders is empty when nobody died, so it is indexed only after a death.
        if (died.Count()) {
            EXPECT_EQ(died.senders[0], pc);
        }
    }
}

TEST_F(PlayerCharacterTest, HealthChangedOnEveryAssignmentWithTheNewValue) {
    Rig r = LoadRig();
    std::vector<float> seen;
    Counter<kit::PlayerCharacter*> changed;
    // Reads the hit points inside the handler, which shows that the new value is already in place
    // when the event is raised.
    changed.onRaise = [&](kit::PlayerCharacter* p) { seen.push_back(p->HitPoints()); };
    r.pc->HealthChanged.Add(&changed, &Counter<kit::PlayerCharacter*>::On);
    std::vector<std::string> order;
    Counter<kit::PlayerCharacter*> died;
    died.onRaise = [&](kit::PlayerCharacter*) { order.push_back("died"); };
    r.pc->Died.Add(&died, &Counter<kit::PlayerCharacter*>::On);

    r.pc->ApplyDamage(Hit(30.0f));
    r.pc->HealPlayer(10.0f);
    r.pc->HealPlayer(50.0f);  // capped at the maximum
    r.pc->ApplyDamage(Hit(0.0f));
    r.pc->ApplyDamage(Hit(105.0f));
    r.pc->ApplyDamage(Hit(5.0f));  // already dead: set to 0, raised again
    r.pc->HealPlayer(20.0f);       // no healing of the dead
    // From 100: 30 damage gives 70, healing gives 80 and then the cap of 100, zero damage raises
    // 100 again, 105 gives -5, and the hit after death gives 0. The last healing is refused and
    // adds no entry.
    EXPECT_EQ(seen, (std::vector<float>{70.0f, 80.0f, 100.0f, 100.0f, -5.0f, 0.0f}));
    EXPECT_EQ(died.Count(), 1);
    EXPECT_TRUE(r.pc->IsDead());
    for (auto* s : changed.senders) EXPECT_EQ(s, r.pc);
}

TEST_F(PlayerCharacterTest, BadDamageAndHealingAreRefused) {
    Rig r = LoadRig();
    Counter<kit::PlayerCharacter*> changed;
    r.pc->HealthChanged.Add(&changed, &Counter<kit::PlayerCharacter*>::On);
    // Each of the five calls below must log one error, raise no event and leave the 100 hit points
    // alone. SetHitPoints is among them, so the direct assignment checks its value too.
    const int errors = world.log.ErrorCount();
    r.pc->ApplyDamage(Hit(-10.0f));
    r.pc->ApplyDamage(Hit(std::nanf("")));
    r.pc->ApplyDamage(Hit(INFINITY));
    r.pc->HealPlayer(-1.0f);
    r.pc->SetHitPoints(std::nanf(""));
    EXPECT_EQ(changed.Count(), 0);
    EXPECT_FLOAT_EQ(r.pc->HitPoints(), 100.0f);
    EXPECT_EQ(world.log.ErrorCount() - errors, 5);
}

class HeadshotTest : public PlayerKitTest {
protected:
    void SetUp() override {
        // The hit points below count in pistol shots of 25 that go where they are aimed.
        r = LoadRig(RigScene({{GunField("Pistol", "damage"), 25}, {GunField("Pistol", "inaccuracy"), 0.0}}));
        r.pc->HeadshotDelivered.Add(&headshots, &Counter<kit::NpcBrain*>::On);
        // Writes down the NPC's hit points at the moment of the report, so a journal entry shows
        // whether the damage had already been taken off.
        headshots.onRaise = [this](kit::NpcBrain* npc) {
            journal.push_back("headshot " + npc->gameObject().Name() + " at " +
                              std::to_string(int(npc->HealthComponent->hitPoints)));
        };
    }
    // Makes an NPC whose death goes into the same journal as the headshots. All NPCs share the one
    // deaths counter; setting its hook again for each of them replaces it with an equal one.
    kit::NpcBrain* Npc(const std::string& name, math::Vector3 at, float hp) {
        kit::NpcBrain* npc = MakeNpc(name, at, hp);
        npc->Died.Add(&deaths, &Counter<kit::NpcBrain*>::On);
        deaths.onRaise = [this](kit::NpcBrain* n) { journal.push_back("died " + n->gameObject().Name()); };
        return npc;
    }
    kit::GunComponent* Pistol() { return r.guns[0]; }

    Rig r;
    Counter<kit::NpcBrain*> headshots, deaths;
    std::vector<std::string> journal;
};

TEST_F(HeadshotTest, OncePerHeadZoneBeforeThatHitsDamage) {
    kit::NpcBrain* a = Npc("A", {0.0f, 0.0f, 10.0f}, 100.0f);
    Aim(r, {0.0f, 1.6f, 10.0f});
    ASSERT_TRUE(Pistol()->Fire());  // 25 x 2 on the head
    ASSERT_TRUE(Pistol()->Fire());
    // Two head shots of 50 use up the 100 hit points, but only the first is reported, and with the
    // full 100 because the report comes before the damage.
    EXPECT_EQ(journal, (std::vector<std::string>{"headshot A at 100", "died A"}));
    ASSERT_EQ(headshots.Count(), 1);
    EXPECT_EQ(headshots.senders[0], a);

    // Another NPC's head counts again; the chest never does.
    journal.clear();
    kit::NpcBrain* b = Npc("B", {3.0f, 0.0f, 10.0f}, 100.0f);
    // The chest shot goes first and takes 25 without a report, so the head shot after it finds B
    // at 75.
    Aim(r, {3.0f, 1.2f, 10.0f});
    Pistol()->Fire();
    Aim(r, {3.0f, 1.6f, 10.0f});
    Pistol()->Fire();
    EXPECT_EQ(journal, (std::vector<std::string>{"headshot B at 75"}));
    EXPECT_EQ(headshots.senders.back(), b);
}

TEST_F(HeadshotTest, KillingHeadshotReportsBeforeTheDeath) {
    // A head shot does 25 x 2 = 50, more than these 40, so one bullet both reports and kills.
    Npc("A", {0.0f, 0.0f, 10.0f}, 40.0f);
    Aim(r, {0.0f, 1.6f, 10.0f});
    Pistol()->Fire();
    EXPECT_EQ(journal, (std::vector<std::string>{"headshot A at 40", "died A"}));
}

TEST_F(HeadshotTest, NoHeadshotForExplosionsOrOthersDamage) {
    // Enough hit points to outlive every hit here, so no death gets in the way.
    kit::NpcBrain* a = Npc("A", {0.0f, 0.0f, 10.0f}, 1000.0f);
    auto* head = a->gameObject().transform().Find("Head")->gameObject().GetComponent<kit::HitZone>();
    kit::DamageInfo blast;
    blast.amount = 10.0f;
    blast.explosive = true;
    blast.fromPlayer = true;
    blast.source = r.player;
    head->ApplyDamage(blast);
    // Neither marked as the player's nor given a source, so it stands for a shot by someone else.
    kit::DamageInfo npcShot;
    npcShot.amount = 10.0f;
    head->ApplyDamage(npcShot);
    EXPECT_EQ(headshots.Count(), 0);
    // The head doubles both hits of 10 although neither is reported: 1000 - 20 - 20 = 960.
    EXPECT_FLOAT_EQ(a->HealthComponent->hitPoints, 960.0f);
    // The zone is still fresh: the player's first bullet there is the headshot.
    Aim(r, {0.0f, 1.6f, 10.0f});
    Pistol()->Fire();
    EXPECT_EQ(headshots.Count(), 1);
}

}  // namespace
}  // namespace playertest
