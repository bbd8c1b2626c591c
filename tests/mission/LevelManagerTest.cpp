// The mission controller: what it finds and subscribes to, counting deaths wave by wave, the headshot
// bonus, the single cash credit, the first conclusion winning, and bad scene content.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MissionTestSupport.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/SightsZoom.h"
#include "platform/ui/Text.h"

namespace missiontest {
namespace {

using mission::LevelConclusion;

class LevelManagerTest : public MissionTest {
public:
    /// Marks the first-mission message as already seen, so that game time is never frozen at the start.
    void SkipFirstMissionMessage() { Store().SetInt("StartPopupShown", 1); }
    /// Turns the view away from every NPC (they all stand towards +Z).
    void AimAway() {
        look->yaw = 180.0f;
        look->pitch = 0.0f;
        look->Snap();
    }
    void Aim(math::Vector3 point) {
        const math::Vector3 e = math::EulerAngles(math::LookRotation(point - look->transform().Position()));
        look->yaw = e.y;
        look->pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
        look->Snap();
    }
    /// The last round of the pistol, fired at nothing: the gun reports that it ran dry.
    void FireLastRoundAtNothing() {
        AimAway();
        // Pulled by the test, drawn or not: without its sound, which a put-away gun's source refuses.
        pistol->fireSnd = nullptr;
        pistol->SetAmmo(0);
        pistol->SetBulletsLeft(1);
        ASSERT_TRUE(pistol->Fire());
    }
    void KillPlayer() {
        kit::DamageInfo hit;
        hit.amount = 1000.0f;
        pc->ApplyDamage(hit);
        ASSERT_TRUE(pc->IsDead());
    }
    void ClearEveryWave() {
        for (const char* npc : {"Wave0A", "Wave0B", "Wave0C", "Wave1A", "Wave1B"}) KillByBody(npc);
    }
    /// Steps frames until `done` holds, for at most `realSeconds`; true when it came to hold.
    bool RunUntil(const std::function<bool()>& done, double realSeconds) {
        for (int i = 0; i < int(realSeconds * 60.0) + 1; ++i) {
            if (done()) return true;
            world->Step();
        }
        return done();
    }
    std::vector<std::string> Names(const std::vector<engine::Ref<kit::NpcBrain>>& brains) {
        std::vector<std::string> out;
        for (const auto& b : brains) out.push_back(b ? b->gameObject().Name() : "<gone>");
        return out;
    }
    static json* FindObject(json& objects, const std::string& name) {
        for (json& o : objects)
            if (o["name"] == name) return &o;
        return nullptr;
    }
    static json* FindComponent(json& object, const std::string& type) {
        for (json& c : object["components"])
            if (c["type"] == type) return &c;
        return nullptr;
    }
    static void RemoveObject(json& objects, const std::string& name) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]["name"] == name) {
                objects.erase(i);
                return;
            }
    }
};

// ------------------------------------------------------------------ activation and subscriptions

TEST_F(LevelManagerTest, FindsThePlayerWavesNpcsAndLevelAndSubscribesWhateverTheSceneOrder) {
    for (bool controllerFirst : {false, true}) {
        SCOPED_TRACE(controllerFirst ? "controller first in the scene" : "controller last in the scene");
        MakeWorld();
        json objects = LevelObjects();
        if (controllerFirst) {
            // Before the managers, the player and the NPCs: none of them is woken yet when it wakes.
            json mission = *FindObject(objects, "Mission");
            RemoveObject(objects, "Mission");
            objects.insert(objects.begin(), mission);
        }
        Load(objects);

        EXPECT_EQ(lm->Player(), pc);
        EXPECT_EQ(lm->GameUi(), hud);
        ASSERT_EQ(lm->SpawnTriggers().size(), 2u) << "the trigger below WP1 is a grandchild, not a wave";
        EXPECT_EQ(lm->SpawnTriggers()[0]->gameObject().Name(), "WP0");
        EXPECT_EQ(lm->SpawnTriggers()[1]->gameObject().Name(), "WP2");
        // Every NPC present at load, in scene order; the one below an inactive object is not present.
        EXPECT_EQ(Names(lm->NpcAIs()), (std::vector<std::string>{"Wave0A", "Wave0B", "Wave0C", "Wave1A",
                                                                 "Wave1B", "Stray", "Friendly"}));
        world->Step();  // a controller woken before the managers finishes its look-ups at the start
        EXPECT_EQ(lm->CurrentLevelInfo(), levelRecords[kMiddleLevelScene - kFirstLevelIndex]);
        // The ads manager hides the banner when it sets up; the controller hides it once more.
        EXPECT_EQ(sdk->CallCount("HideBanner"), 2);

        EXPECT_EQ(pc->Died.Count(), 1u);
        EXPECT_EQ(pc->HeadshotDelivered.Count(), 1u);
        // The selected weapon (0) is the gun object "Pistol"; every gun of the set is watched, and what
        // the player carries decides when the mission has run out of ammunition.
        EXPECT_EQ(pistol->AmmoFinished.Count(), 1u);
        EXPECT_EQ(rifle->AmmoFinished.Count(), 1u);
        for (const auto& npc : lm->NpcAIs()) EXPECT_EQ(npc->Died.Count(), 1u) << npc->gameObject().Name();
        EXPECT_EQ(Brain("Benched")->Died.Count(), 0u);
        EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
    }
}

TEST_F(LevelManagerTest, DisablingRemovesTheSubscriptionsAndEnablingAgainCreditsOnlyOnce) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();
    PlayPastStart();

    lm->SetEnabled(false);
    EXPECT_EQ(pc->Died.Count(), 0u);
    EXPECT_EQ(pc->HeadshotDelivered.Count(), 0u);
    EXPECT_EQ(pistol->AmmoFinished.Count(), 0u);
    for (const auto& npc : lm->NpcAIs()) EXPECT_EQ(npc->Died.Count(), 0u);
    KillByBody("Wave0A");  // unheard
    EXPECT_EQ(lm->EnemiesKilled(), 0);

    lm->SetEnabled(true);
    EXPECT_EQ(pc->Died.Count(), 1u);
    EXPECT_EQ(pistol->AmmoFinished.Count(), 1u);
    EXPECT_EQ(lm->MissionCleared.Count(), 1u) << "the controller's own handlers are added once for its life";
    EXPECT_EQ(lm->MissionFailed.Count(), 1u);
    for (const char* npc : {"Wave0B", "Wave0C", "Stray", "Wave1A", "Wave1B"}) KillByBody(npc);
    ASSERT_TRUE(lm->IsMissionConcluded());
    EXPECT_EQ(Store().GetInt("Cash", -1), 350) << "one credit of the clear reward";
}

// ------------------------------------------------------------------ waves

TEST_F(LevelManagerTest, WavesOfThreeAndTwoAdvanceOneSecondAfterTheThirdDeathAndClearOnTheFifth) {
    SkipFirstMissionMessage();
    LoadLevel();
    PlayPastStart();
    ASSERT_EQ(walk->currentWaypoint, 1) << "the first leg ends at the first wave";
    ASSERT_FALSE(locks->IsMoveLocked());

    KillByBody("Wave0A");
    KillByBody("Stray");  // in no wave's list: it counts towards the current wave all the same
    EXPECT_EQ(lm->CurrentWaveEnemiesKilled(), 2);
    EXPECT_FALSE(world->log.Contains("Wave #0 cleared"));

    KillByBody("Wave0B");
    EXPECT_TRUE(world->log.Contains("Wave #0 cleared"));
    EXPECT_EQ(lm->WaveCounter(), 1);
    EXPECT_EQ(lm->CurrentWaveEnemiesKilled(), 0);
    EXPECT_FALSE(lm->IsMissionConcluded());

    // The walk on starts 1 second of game time later, not before.
    const double killedAt = world->time.GameTimeExact();
    while (world->time.GameTimeExact() + world->FixedStep() < killedAt + 1.0 - 1e-6) {
        world->Step();
        ASSERT_FALSE(locks->IsMoveLocked())
            << "walking on after " << world->time.GameTimeExact() - killedAt << " s";
    }
    RunGameSeconds(2.0 / 60.0);
    EXPECT_TRUE(locks->IsMoveLocked()) << "the leg to the next wave runs";
    RunGameSeconds(2.0);
    EXPECT_EQ(walk->currentWaypoint, 2) << "through WP1 to the second wave at WP2, the last waypoint";
    EXPECT_FALSE(locks->IsMoveLocked());

    // Deaths are not attributed to waves: a late death of the first wave counts towards the second.
    KillByBody("Wave0C");
    EXPECT_FALSE(lm->IsMissionConcluded());
    KillByBody("Wave1A");
    EXPECT_TRUE(world->log.Contains("Wave #1 cleared"));
    EXPECT_TRUE(lm->IsMissionConcluded());
    EXPECT_EQ(lm->EnemiesKilled(), 5);

    // Counting goes on after the conclusion.
    KillByBody("Wave1B");
    EXPECT_EQ(lm->EnemiesKilled(), 6);
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
}

// ------------------------------------------------------------------ coins

TEST_F(LevelManagerTest, ClearingCreditsTheRewardAndThePaidHeadshotsAtTheLastDeath) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();  // clear reward 100, 20 per headshot
    PlayPastStart();

    Shoot("Friendly", "Head");  // faction 1: no pay
    EXPECT_EQ(lm->HeadshotCash(), 0);
    Shoot("Wave0A", "Head");  // 111 of 100 hit points: paid and dead
    EXPECT_EQ(lm->HeadshotCash(), 20);
    Shoot("Wave0B", "Head");  // 200 hit points: paid, alive
    EXPECT_EQ(lm->HeadshotCash(), 40);
    Shoot("Wave0B", "Head");  // the same head zone again: kills, pays nothing
    EXPECT_TRUE(IsDead("Wave0B"));
    EXPECT_EQ(lm->HeadshotCash(), 40);
    KillByBody("Wave0C");
    Shoot("Wave1A", "Head");
    EXPECT_EQ(lm->HeadshotCash(), 60);
    EXPECT_EQ(Store().GetInt("Cash", -1), 250) << "nothing is stored before the mission is cleared";

    KillByBody("Wave1B");
    EXPECT_EQ(Store().GetInt("Cash", -1), 410) << "250 + 100 + 3 x 20, at once";
    EXPECT_EQ(lm->LevelClearCash(), 100);
    EXPECT_EQ(lm->HeadshotCash(), 60);
    EXPECT_FALSE(LevelClearedInStore(1)) << "progress is the cleared sequence's, 2 seconds later";

    // A headshot after the end (a straggler in the last seconds) would be shown but never paid.
    engine::GameObject* straggler = world->Find("Wave1A");
    ASSERT_NE(straggler, nullptr);
    lm->Player()->HeadshotDelivered.Raise(straggler->GetComponent<kit::NpcBrain>());
    EXPECT_EQ(lm->HeadshotCash(), 60);
    EXPECT_EQ(Store().GetInt("Cash", -1), 410);
}

TEST_F(LevelManagerTest, AFailedMissionStoresNoCoinsWhateverTheHeadshotBonus) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();
    PlayPastStart();
    Shoot("Wave0A", "Head");
    Shoot("Wave0C", "Head");
    ASSERT_EQ(lm->HeadshotCash(), 40);
    KillPlayer();
    ASSERT_TRUE(lm->IsMissionConcluded());
    ClearEveryWave();  // the last wave falls after the failure: ignored
    RunGameSeconds(3.0);
    EXPECT_EQ(Store().GetInt("Cash", -1), 250);
    EXPECT_EQ(lm->LevelClearCash(), 0);
    EXPECT_FALSE(LevelClearedInStore(1));
}

// The invert and field of view settings reach the player with the sensitivity (absent, the player's
// own 65 degrees and a look not inverted stay, which the stored transcripts show).
TEST_F(LevelManagerTest, StoredInvertFieldOfViewAndAimAssistReachThePlayerAtTheStart) {
    SkipFirstMissionMessage();
    Store().SetInt("InvertLook", 1);
    Store().SetInt("FieldOfView", 82);
    Store().SetInt("AimAssist", 2);
    Store().SetInt("AimAssistMouse", 1);
    const kit::SightsZoom* sights = nullptr;
    LoadLevel();
    sights = pc->GetComponent<kit::SightsZoom>();
    ASSERT_TRUE(sights);
    EXPECT_FALSE(look->invertY);
    EXPECT_FLOAT_EQ(sights->defaultFov, 65.0f);
    world->Step();  // the start sequence's first steps
    EXPECT_TRUE(look->invertY);
    EXPECT_EQ(look->aimAssist, kit::AimAssist::High);
    EXPECT_TRUE(look->aimAssistMouse);
    EXPECT_FLOAT_EQ(sights->defaultFov, 82.0f);
    EXPECT_FLOAT_EQ(sights->currentFov, 82.0f) << "not zoomed: the view takes it at once";
}

// Recruit gives hit points back when a wave is cleared (not after the last one), and the failed
// screen names the difficulty; the enemies' scales reach the roster.
TEST_F(LevelManagerTest, RecruitHealsBetweenWavesAndTheResultScreenNamesIt) {
    SkipFirstMissionMessage();
    Store().SetInt("Difficulty", 0);
    LoadLevel();
    PlayPastStart();
    EXPECT_EQ(lm->GetDifficulty(), state::Difficulty::Recruit);
    const kit::NpcRoster* roster = kit::NpcRoster::Find(*world);
    ASSERT_TRUE(roster);
    EXPECT_FLOAT_EQ(roster->inaccuracyScale, state::ScaleOf(state::Difficulty::Recruit).inaccuracy);
    EXPECT_FLOAT_EQ(roster->reactionScale, state::ScaleOf(state::Difficulty::Recruit).reaction);
    kit::DamageInfo hit;
    hit.amount = 60.0f;
    pc->ApplyDamage(hit);
    const float hurt = pc->HitPoints();
    for (const char* npc : {"Wave0A", "Wave0B", "Wave0C"}) KillByBody(npc);
    EXPECT_FLOAT_EQ(pc->HitPoints(), hurt + state::ScaleOf(state::Difficulty::Recruit).healBetweenWaves);
    KillPlayer();
    RunGameSeconds(3.0);
    engine::GameObject* screen = world->Find("LevelFailScreen");
    ASSERT_TRUE(screen);
    const engine::Transform* name = screen->transform().Find("Panel/DifficultyTxt");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->gameObject().GetComponent<ui::Text>()->text, "DIFFICULTY: RECRUIT");
}

TEST_F(LevelManagerTest, RegularHealsNothingBetweenWaves) {
    SkipFirstMissionMessage();
    LoadLevel();
    PlayPastStart();
    EXPECT_EQ(lm->GetDifficulty(), state::Difficulty::Regular);
    kit::DamageInfo hit;
    hit.amount = 60.0f;
    pc->ApplyDamage(hit);
    const float hurt = pc->HitPoints();
    for (const char* npc : {"Wave0A", "Wave0B", "Wave0C"}) KillByBody(npc);
    EXPECT_FLOAT_EQ(pc->HitPoints(), hurt);
}

// ------------------------------------------------------------------ the weapon

TEST_F(LevelManagerTest, TheSelectedWeaponConfiguresItsGunAndAGunOfAnotherNameIsLeftAlone) {
    // Weapon 0 ("Pistol", damage 37.9) matches a gun object; weapon 1 ("Crossbow") matches none.
    SkipFirstMissionMessage();
    Store().SetFloat("AimSensitivity", 1.75f);
    LoadLevel();
    world->Step();  // the start sequence's first steps
    EXPECT_FLOAT_EQ(look->touchSensitivity, 1.75f);
    EXPECT_FLOAT_EQ(look->sensitivity, 1.75f) << "re-initialised to the touch sensitivity";
    EXPECT_EQ(pistol->BulletsLeft(), 5);
    EXPECT_EQ(pistol->bulletsPerClip, 5);
    EXPECT_EQ(pistol->bulletsToReload, 5);
    EXPECT_EQ(pistol->Ammo(), 10);
    EXPECT_EQ(pistol->damage, 37) << "37.9 truncated";
    EXPECT_FLOAT_EQ(pistol->inaccuracy, 0.0f);
    EXPECT_EQ(TextOf(hud->ammoTxt), "30/90") << "the rifle the scene hands out is still drawn";
    EXPECT_EQ(rifle->damage, 30);
    PlayPastStart();
    EXPECT_EQ(arsenal->currentWeapon, 1) << "the pistol is drawn by its own number";
    EXPECT_TRUE(pistol->gameObject().IsActiveInHierarchy());
    EXPECT_EQ(TextOf(hud->ammoTxt), "5/10") << "the HUD shows the gun drawn, as the mission set it up";

    MakeWorld();
    Store().SetInt("StartPopupShown", 1);
    Store().SetInt("SelectedWeapon", 1);
    LoadLevel();
    PlayPastStart();
    EXPECT_EQ(pistol->BulletsLeft(), 12) << "the scene's own values";
    EXPECT_EQ(pistol->damage, 25);
    EXPECT_EQ(pistol->AmmoFinished.Count(), 0u);
    EXPECT_EQ(arsenal->currentWeapon, 0) << "nothing drawn";
    FireLastRoundAtNothing();
    RunGameSeconds(3.0);
    EXPECT_FALSE(lm->IsMissionConcluded())
        << "without a gun of its name the mission cannot run out of ammunition";
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
}

TEST_F(LevelManagerTest, OnlyTheWeaponBroughtIntoTheMissionCanBeDrawn) {
    // The set lists every gun of the game; the player brought the pistol (weapon 0 of the catalogue).
    SkipFirstMissionMessage();
    json objects = LevelObjects();
    (*FindObject(objects, "Player"))["overrides"] = {{"FPS Player:InputLocks.readKeyboard", true}};
    Load(objects);
    PlayPastStart();
    ASSERT_EQ(arsenal->currentWeapon, 1);
    EXPECT_TRUE(arsenal->IsCarried(1));
    EXPECT_FALSE(arsenal->IsCarried(0));
    for (int tap = 0; tap < 4; ++tap) {
        world->input.Press(
            engine::Key::Q);  // the switch key; the touch button and the pad give the same input
        world->Step();
        world->input.Release(engine::Key::Q);
        RunGameSeconds(1.0);
        EXPECT_EQ(arsenal->currentWeapon, 1) << "tap " << tap;
        EXPECT_FALSE(rifle->gameObject().ActiveSelf()) << "tap " << tap;
    }
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();

    // Asked for by number, the rifle is refused too.
    engine::Coroutine co = lm->StartCoroutine(arsenal->SelectWeaponCo(0));
    EXPECT_TRUE(co.IsFinished());
    EXPECT_TRUE(HasErrorContaining("is not carried"));
    EXPECT_FALSE(rifle->gameObject().ActiveSelf());
}

// ------------------------------------------------------------------ conclusions

TEST_F(LevelManagerTest, RunningOutOfAmmunitionCountsEveryGunThePlayerCarries) {
    SkipFirstMissionMessage();
    LoadLevel();
    PlayPastStart();
    arsenal->SetCarried({0, 1});  // a player who brought the rifle besides the pistol
    FireLastRoundAtNothing();
    RunGameSeconds(0.5);
    EXPECT_FALSE(lm->IsMissionConcluded()) << "the rifle still has rounds";

    // The rifle, drawn and emptied: nothing is left.
    lm->StartCoroutine(arsenal->SelectWeaponCo(0));
    RunGameSeconds(1.0);
    ASSERT_EQ(arsenal->currentWeapon, 0);
    rifle->SetAmmo(0);
    rifle->SetBulletsLeft(1);
    Journal journal;
    Tap<LevelConclusion> failed(&journal, "failed");
    lm->MissionFailed.Add(&failed, &Tap<LevelConclusion>::On);
    ASSERT_TRUE(rifle->Fire());
    EXPECT_TRUE(lm->IsMissionConcluded());
    EXPECT_EQ(failed.count, 1);
    RunGameSeconds(2.5);
    mission::LevelFailScreen* screen = Only<mission::LevelFailScreen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(TextOf(screen->reasonTxt), "You ran out of ammo!");
}

TEST_F(LevelManagerTest, TheLastNpcKilledByAHeadshotWithTheLastBulletClearsTheMission) {
    SkipFirstMissionMessage();
    Store().SetInt("Cash", 250);
    LoadLevel();
    PlayPastStart();
    for (const char* npc : {"Wave0A", "Wave0B", "Wave0C"}) KillByBody(npc);
    RunGameSeconds(2.5);  // walked on to the second wave
    kit::SpawnTrigger* wave1 = lm->SpawnTriggers()[1].Get();
    wave1->Trigger(pc->transform().Position());
    KillByBody("Wave1A");
    kit::NpcBrain* last = Brain("Wave1B");
    ASSERT_TRUE(last->gameObject().IsActiveInHierarchy());
    ASSERT_EQ(arsenal->currentWeapon, 1);

    Journal journal;
    auto stored = [this] { return " stored=" + std::to_string(Store().GetInt("Cash", -1)); };
    auto concluded = [this] {
        return std::string(" concluded=") + (lm->IsMissionConcluded() ? "yes" : "no");
    };
    Tap<kit::NpcBrain*> headshot{&journal, "headshot",
                                 [this] { return " bonus=" + std::to_string(lm->HeadshotCash()); }};
    Tap<kit::NpcBrain*> died{&journal, "died", [=] { return concluded() + stored(); }};
    Tap<kit::GunComponent*> dry{&journal, "ammo finished", concluded};
    Tap<LevelConclusion> cleared{&journal, "cleared", stored};
    Tap<LevelConclusion> failed{&journal, "failed"};
    pc->HeadshotDelivered.Add(&headshot, &Tap<kit::NpcBrain*>::On);
    last->Died.Add(&died, &Tap<kit::NpcBrain*>::On);
    pistol->AmmoFinished.Add(&dry, &Tap<kit::GunComponent*>::On);
    lm->MissionCleared.Add(&cleared, &Tap<LevelConclusion>::On);
    lm->MissionFailed.Add(&failed, &Tap<LevelConclusion>::On);

    pistol->SetAmmo(0);
    pistol->SetBulletsLeft(1);
    Aim(Zone("Wave1B", "Head")->transform().Position());
    ASSERT_TRUE(pistol->Fire());

    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "headshot bonus=20",
                                 "cleared stored=370",  // raised inside the death, the coins already stored
                                 "died concluded=yes stored=370",
                                 "ammo finished concluded=yes",  // at the end of the pull: ignored
                             }));
    EXPECT_EQ(failed.count, 0);
    EXPECT_EQ(pistol->BulletsLeft() + pistol->Ammo(), 0);
    RunUntil([this] { return !All<mission::LevelClearScreen>().empty(); }, 3.0);
    EXPECT_EQ(All<mission::LevelFailScreen>().size(), 0u);
    EXPECT_EQ(All<mission::LevelClearScreen>().size(), 1u);
}

TEST_F(LevelManagerTest, TheFirstConclusionWins) {
    struct Case {
        const char* name;
        std::function<void(LevelManagerTest&)> play;
        bool cleared;
        const char* reason;  // of the failed screen
        int cash;            // stored afterwards, from 250
    };
    const std::vector<Case> cases = {
        {"cleared, then killed within the 2 seconds",
         [](LevelManagerTest& t) {
             t.ClearEveryWave();
             t.RunGameSeconds(1.0);
             t.KillPlayer();
         },
         true, nullptr, 350},
        {"killed, then out of ammo",
         [](LevelManagerTest& t) {
             t.KillPlayer();
             t.FireLastRoundAtNothing();
         },
         false, "You were killed by the enemies!", 250},
        {"out of ammo, then killed",
         [](LevelManagerTest& t) {
             t.FireLastRoundAtNothing();
             t.KillPlayer();
         },
         false, "You ran out of ammo!", 250},
        {"out of ammo, then every wave cleared",
         [](LevelManagerTest& t) {
             t.FireLastRoundAtNothing();
             t.ClearEveryWave();
         },
         false, "You ran out of ammo!", 250},
        {"a handler of the clearing kills the player inside the raise",
         [](LevelManagerTest& t) {
             static Tap<LevelConclusion> killer;
             killer = Tap<LevelConclusion>{};
             killer.action = [&t] { t.KillPlayer(); };
             t.lm->MissionCleared.Add(&killer, &Tap<LevelConclusion>::On);
             t.ClearEveryWave();
             EXPECT_EQ(killer.count, 1);
         },
         true, nullptr, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWorld();
        Store().DeleteAll();
        SkipFirstMissionMessage();
        Store().SetInt("Cash", 250);
        LoadLevel();
        PlayPastStart();
        Tap<LevelConclusion> cleared, failed;
        lm->MissionCleared.Add(&cleared, &Tap<LevelConclusion>::On);
        lm->MissionFailed.Add(&failed, &Tap<LevelConclusion>::On);

        c.play(*this);
        EXPECT_EQ(cleared.count, c.cleared ? 1 : 0);
        EXPECT_EQ(failed.count, c.cleared ? 0 : 1);
        RunUntil([this] { return world->time.TimeScale() == 0.0f; }, 4.0);
        world->Step();
        EXPECT_EQ(All<mission::LevelClearScreen>().size(), c.cleared ? 1u : 0u);
        const auto failedScreens = All<mission::LevelFailScreen>();
        ASSERT_EQ(failedScreens.size(), c.cleared ? 0u : 1u);
        if (!c.cleared) {
            EXPECT_EQ(TextOf(failedScreens[0]->reasonTxt), c.reason);
        }
        EXPECT_EQ(Store().GetInt("Cash", -1), c.cash);
        EXPECT_EQ(LevelClearedInStore(1), c.cleared);
    }
}

// ------------------------------------------------------------------ bad content

TEST_F(LevelManagerTest, BadSceneContentIsNamedAndTheMissionRunsOnWithoutIt) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        int sceneNumber;
        const char* error;
        std::function<void(LevelManagerTest&)> check;
    };
    auto clearsAndShows = [](LevelManagerTest& t) {
        t.ClearEveryWave();
        EXPECT_TRUE(t.lm->IsMissionConcluded());
        t.RunUntil([&t] { return t.world->time.TimeScale() == 0.0f; }, 4.0);
        EXPECT_EQ(t.sdk->CallCount("ShowInterstitial"), 1) << "the end sequence ran to its last step";
    };
    const std::vector<Case> cases = {
        {"no waves under PlayerWaypoints",
         [](json& o) { (*FindObject(o, "PlayerWaypoints"))["children"] = json::array(); }, kMiddleLevelScene,
         "no SpawnTrigger among the direct children of \"PlayerWaypoints\"",
         [](LevelManagerTest& t) {
             t.ClearEveryWave();
             EXPECT_EQ(t.lm->EnemiesKilled(), 5);
             EXPECT_FALSE(t.lm->IsMissionConcluded());
         }},
        {"a wave without NPCs",
         [](json& o) {
             json& route = *FindObject(o, "PlayerWaypoints");
             route["children"][2]["components"][0]["npcsToTrigger"] = json::array();
         },
         kMiddleLevelScene, "wave #1 (/PlayerWaypoints/WP2) lists no NPCs", nullptr},
        {"no HUD", [](json& o) { RemoveObject(o, "GameUI"); }, kMiddleLevelScene,
         "no GameUI on a scene object named", clearsAndShows},
        {"a scene number outside the level catalogue", nullptr, 7,
         "gives level index 6, outside the level catalogue",
         [](LevelManagerTest& t) {
             t.Shoot("Wave0A", "Head");
             EXPECT_EQ(t.lm->HeadshotCash(), 0);
             t.ClearEveryWave();
             EXPECT_EQ(t.Store().GetInt("Cash", -1), 250) << "no level record, no pay";
         }},
        {"a selected weapon outside the catalogue", nullptr, kMiddleLevelScene,
         "the selected weapon number 9 is outside the weapon catalogue of 2 weapons",
         [](LevelManagerTest& t) { EXPECT_EQ(t.pistol->damage, 25); }},
        {"a cleared-screen template without its screen",
         [](json& o) {
             (*FindComponent(*FindObject(o, "Mission"), "LevelManager"))["levelClearScreenTemplate"] =
                 "templates/Bare";
         },
         kMiddleLevelScene, "the cleared-screen template has no LevelClearScreen",
         [clearsAndShows](LevelManagerTest& t) {
             clearsAndShows(t);
             EXPECT_TRUE(t.world->Find("Bare")) << "the screen object is still made";
             EXPECT_TRUE(t.LevelClearedInStore(1));
             EXPECT_TRUE(t.LevelUnlockedInStore(2));
         }},
        {"no player", [](json& o) { RemoveObject(o, "Player"); }, kMiddleLevelScene,
         "no PlayerCharacter on a scene object named \"FPS Player\"", clearsAndShows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWorld();
        Store().DeleteAll();
        SkipFirstMissionMessage();
        Store().SetInt("Cash", 250);
        if (std::string(c.name).find("selected weapon") != std::string::npos)
            Store().SetInt("SelectedWeapon", 9);
        json objects = LevelObjects();
        if (c.edit) c.edit(objects);
        Load(objects, c.sceneNumber);
        PlayPastStart();
        if (c.check) c.check(*this);
        EXPECT_TRUE(HasErrorContaining(c.error)) << Errors();
    }
}

}  // namespace
}  // namespace missiontest
