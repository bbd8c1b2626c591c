/*
 * Tests how a hit on one body part turns into damage to the NPC's shared hit points, and when a
 * hit on the head is reported to the player. The fixture builds one NPC of 100 hit points with a
 * head zone of multiplier 4 and a leg zone of multiplier 0.5. The tests send hits into a zone and
 * read the outcome from the health component, the player double's headshot list, the count of
 * played sounds and the log.
 */
#include "NpcTestSupport.h"

namespace npctest {
namespace {

using kit::HitZone;
using kit::NpcBrain;
using kit::NpcHealth;

class HitZoneTest : public KitNpcTest {
protected:
    void SetUp() override {
        // The player has to exist first, because the NPC stores his game object two lines below.
        player = MakePlayer({0.0f, 0.0f, -10.0f});
        npc = MakeNpc("Npc", {}, 2, 100.0f);
        npc->playerObj = &player->gameObject();
        headSound = Clip(880.0f);
        head = AddZone(*npc, "Head", {0.0f, 1.7f, 0.0f}, 0.15f, 4.0f, headSound);
        leg = AddZone(*npc, "Leg", {0.0f, 0.4f, 0.0f}, 0.2f, 0.5f);
    }
    NpcHealth& Health() { return *npc->GetComponent<NpcHealth>(); }

    PlayerDouble* player = nullptr;
    TestBrain* npc = nullptr;
    const audio::AudioClip* headSound = nullptr;
    HitZone* head = nullptr;
    HitZone* leg = nullptr;
};

TEST_F(HitZoneTest, ForwardsDamageTimesItsMultiplierToTheNpcsHitPoints) {
    // 10 x 0.5 takes 5 from 100 and leaves 95. The head hit then takes 10 x 4 = 40 and leaves 55.
    leg->ApplyDamage(Hit(10.0f));
    EXPECT_FLOAT_EQ(Health().hitPoints, 95.0f);
    head->ApplyDamage(Hit(10.0f, false, &player->gameObject()));
    EXPECT_FLOAT_EQ(Health().hitPoints, 55.0f);
    EXPECT_EQ(leg->Health(), &Health());
    EXPECT_TRUE(head->IsHead());
    EXPECT_FALSE(leg->IsHead());
}

TEST_F(HitZoneTest, FirstPlayerBulletOnAHeadReportsAHeadshotBeforeTheDamageAndTheDeath) {
    std::vector<std::string> order;
    // Notes the hit points at the moment of the report. Still reading 100 shows that the 120
    // damage had not been taken off yet.
    player->onHeadshot = [&](NpcBrain& who) {
        order.push_back("headshot hp=" + std::to_string(int(who.GetComponent<NpcHealth>()->hitPoints)));
    };
    struct Listener {
        // Points at the same vector the headshot callback fills, so the entries stand in the order
        // the two calls were made.
        std::vector<std::string>* order;
        void OnDied(NpcBrain*, const engine::EventArgs&) { order->push_back("died"); }
    } listener{&order};
    npc->Died.Add(&listener, &Listener::OnDied);

    head->ApplyDamage(Hit(30.0f, true, &player->gameObject()));  // 4 x 30 = 120: fatal
    // Stops the test here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(player->headshots.size(), 1u);
    EXPECT_EQ(player->headshots[0], npc);
    EXPECT_EQ(order, (std::vector<std::string>{"headshot hp=100", "died"}));
    EXPECT_EQ(PlayedCount(headSound), 1);
}

TEST_F(HitZoneTest, HeadshotIsReportedOncePerHeadZoneAndOnlyForPlayerBullets) {
    struct Case {
        const char* name;
        bool fromPlayer;
        bool explosive;
        bool onHead;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"player bullet on the head", true, false, true, true},
        {"player explosion on the head", true, true, true, false},
        {"NPC bullet on the head", false, false, true, false},
        {"player bullet on the leg", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1000 hit points keep the target alive through both hits, as a dead NPC's zones report
        // nothing. Each case needs a fresh zone because a zone remembers its delivered headshot.
        TestBrain* target = MakeNpc("Target", {}, 2, 1000.0f);
        target->playerObj = &player->gameObject();
        HitZone* zone = c.onHead ? AddZone(*target, "Head", {0, 1.7f, 0}, 0.15f, 2.0f, headSound)
                                 : AddZone(*target, "Leg", {0, 0.4f, 0}, 0.2f, 1.0f);
        player->headshots.clear();
        // The source is unknown here: the zone falls back to the player the NPC knows.
        zone->ApplyDamage(Hit(1.0f, c.fromPlayer, nullptr, c.explosive));
        // The same hit again must not add a second report, so the expected count stays at 1.
        zone->ApplyDamage(Hit(1.0f, c.fromPlayer, nullptr, c.explosive));
        EXPECT_EQ(player->headshots.size(), c.reported ? 1u : 0u);
        EXPECT_EQ(zone->HasDeliveredHeadshot(), c.reported);
        world.DestroyImmediate(&target->gameObject());
    }

    // A second head zone on the same NPC reports on its own.
    HitZone* secondHead = AddZone(*npc, "Head2", {0.0f, 1.8f, 0.0f}, 0.1f, 4.0f, headSound);
    player->headshots.clear();
    // The cases above played the same clip, so only the difference from here on counts. Three head
    // hits follow: three sounds, but two reports, one per zone.
    const int playedBefore = PlayedCount(headSound);
    head->ApplyDamage(Hit(1.0f, true, &player->gameObject()));
    head->ApplyDamage(Hit(1.0f, true, &player->gameObject()));
    secondHead->ApplyDamage(Hit(1.0f, true, &player->gameObject()));
    EXPECT_EQ(player->headshots.size(), 2u);
    EXPECT_EQ(PlayedCount(headSound) - playedBefore, 3) << "the sound plays on every player bullet on a head";
}

TEST_F(HitZoneTest, ListenerIsFoundOnTheSourceOrItsAncestors) {
    // The shot comes from a gun object under a player rig that is not the object the NPC knows.
    engine::GameObject* rig = Make("Rig");
    auto* rigPlayer = rig->AddComponent<PlayerDouble>();
    // The listener sits two levels above the gun, so the search has to climb from Gun over Hands
    // to Rig.
    engine::GameObject* gun = Make("Gun", {}, Make("Hands", {}, rig));
    head->ApplyDamage(Hit(1.0f, true, gun));
    EXPECT_EQ(rigPlayer->headshots.size(), 1u);
    // The player known to the NPC is only the fallback and must hear nothing when the source leads
    // to a listener.
    EXPECT_TRUE(player->headshots.empty());
}

TEST_F(HitZoneTest, ZonesOfADeadNpcDoNothing) {
    // Goes straight to the health component, so no multiplier applies and exactly 100 is taken.
    Health().ApplyDamage(Hit(100.0f));
    ASSERT_TRUE(Health().IsDead());
    const int before = PlayedCount(headSound);
    head->ApplyDamage(Hit(10.0f, true, &player->gameObject()));
    EXPECT_TRUE(player->headshots.empty());
    EXPECT_EQ(PlayedCount(headSound), before);
    EXPECT_FALSE(head->HasDeliveredHeadshot());
}

TEST_F(HitZoneTest, ABadMultiplierIsReportedAndDealsNothing) {
    // Multiplied through, 10 x -1 would be a damage of -10, so the zone has to refuse the
    // multiplier and leave the hit points at 100.
    leg->damageMultiplier = -1.0f;
    leg->ApplyDamage(Hit(10.0f));
    EXPECT_FLOAT_EQ(Health().hitPoints, 100.0f);
    EXPECT_TRUE(world.log.Contains("damageMultiplier", true));
}

}  // namespace
}  // namespace npctest
