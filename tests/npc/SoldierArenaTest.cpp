// The shipped soldier templates, and a headless battle of two hostile squads built from them.
#include "NpcArena.h"

namespace npctest {

// Works on the real content folder instead of NPCs built in code. The root is set in the
// constructor, before any test body can ask for a template.
class Soldiers : public NpcArena {
public:
    Soldiers() { world.SetContentRoot(MFPS_SOURCE_DIR "/content"); }

    // A failed load becomes null through ValueOr, and an asset of another type becomes null
    // through the cast, so one expectation catches both. It is not fatal: the caller gets the null
    // back.
    const engine::Template* Template(const std::string& name) {
        const engine::Result<engine::Asset*> loaded = world.resources.LoadAny("templates/" + name);
        auto* tpl = dynamic_cast<const engine::Template*>(loaded.ValueOr(nullptr));
        EXPECT_NE(tpl, nullptr) << name << ": " << loaded.Error();
        return tpl;
    }
    // Places the template at the given point with a yaw in degrees. The result is null when
    // nothing was instantiated or the object has no AI.
    npc::AI* Spawn(const std::string& name, Vector3 at, float yaw) {
        engine::GameObject* go = world.Instantiate(Template(name), at, math::Euler(0.0f, yaw, 0.0f));
        EXPECT_NE(go, nullptr) << Errors();
        return go ? go->GetComponent<npc::AI>() : nullptr;
    }
};

// Keeps one entry per death event. Bodies are destroyed later, so the stored pointers serve for
// counting and are not to be followed.
class Tally : public engine::Component {
public:
    std::vector<kit::NpcBrain*> dead;
    void OnNPCDied(kit::NpcBrain* npc, const engine::EventArgs&) { dead.push_back(npc); }
};

// Loads each asset under the NPC data folder on its own, so a broken one is reported by its path,
// before the two templates that are built from such assets.
TEST_F(Soldiers, TheTemplatesAndTheirAssetsLoad) {
    for (const std::string& path : world.resources.List("Data/Npc")) {
        const engine::Result<engine::Asset*> loaded = world.resources.LoadAny(path);
        EXPECT_TRUE(loaded) << path << ": " << loaded.Error();
    }
    Template("SoldierEnemy");
    Template("SoldierAlly");
    EXPECT_EQ(Errors(), "");
}

TEST_F(Soldiers, EachVariantIsACompleteSoldier) {
    Floor();
    Roster();
    MakePlayer({0, 0, -30});
    struct Variant {
        const char* name;
        int faction;
        bool followOnUse;
    };
    for (const Variant& v : {Variant{"SoldierEnemy", 2, false}, Variant{"SoldierAlly", 1, true}}) {
        SCOPED_TRACE(v.name);
        // The faction number also spreads the two along x, the enemy at 10 and the ally at 5, so
        // they do not overlap.
        npc::AI* ai = Spawn(v.name, {v.faction * 5.0f, 0, 0}, 0.0f);
        ASSERT_NE(ai, nullptr);
        engine::GameObject& go = ai->gameObject();
        EXPECT_EQ(ai->factionNum, v.faction);
        EXPECT_EQ(ai->followOnUse, v.followOnUse);
        EXPECT_EQ(go.Layer(), kBodyLayer);
        EXPECT_NE(go.GetComponent<physics::CapsuleCollider>(), nullptr);
        ASSERT_TRUE(ai->agent);
        EXPECT_TRUE(ai->agent->IsOnNavMesh());
        EXPECT_TRUE(ai->NpcGunComponent);
        EXPECT_NE(ai->NpcGunComponent->fireSound, nullptr);
        EXPECT_TRUE(ai->HealthComponent);

        int heads = 0, zones = 0;
        for (kit::HitZone* zone : go.GetComponentsInChildren<kit::HitZone>(true)) {
            ++zones;
            heads += zone->IsHead();
            EXPECT_EQ(zone->gameObject().Layer(), kHitZoneLayer);
            // Each zone has to lead to this soldier's one health component, otherwise hits on that
            // part would not reach him.
            EXPECT_EQ(zone->Health(), ai->HealthComponent.Get());
        }
        EXPECT_EQ(heads, 1);
        EXPECT_GE(zones, 3);

        anim::Animation* animation = ai->AnimationComponent.Get();
        ASSERT_NE(animation, nullptr);
        EXPECT_NE(&animation->gameObject(), &go);  // a model object: its yaw is turned
        for (const anim::AnimationClip* clip : {ai->idleAnim, ai->walkAnim, ai->runAnim, ai->shootAnim}) {
            ASSERT_NE(clip, nullptr);
            EXPECT_NE(animation->GetState(clip->Name()), nullptr) << clip->Name();
        }
        // Fatal, because the next line reads the first element.
        ASSERT_FALSE(ai->footSteps.empty());
        EXPECT_EQ(ai->footSteps[0]->Name(), "Footstep");
        EXPECT_EQ(ai->colliders.size(), 4u);  // body, head, torso, legs
    }
    Run(1.0);
    EXPECT_EQ(Errors(), "");
}

// The squads start 26 m apart and face each other, three against three. The test asserts only what
// holds for either winner, since the outcome of the fight is not fixed.
TEST_F(Soldiers, TwoHostileSquadsFightUntilOneSideIsGone) {
    Floor(45.0f);
    Roster();
    MakePlayer({0, 0, -40});               // far out of everyone's range
    Wall({0, 0, 18}, {3.0f, 3.0f, 0.6f});  // a little cover in the middle
    auto* tally = world.CreateGameObject("Mission")->AddComponent<Tally>();
    // Bodies are cleared away a few seconds after death: everything is held by reference.
    using Side = std::vector<engine::Ref<npc::AI>>;
    Side allies, enemies;
    for (int i = 0; i < 3; ++i) {
        allies.emplace_back(Spawn("SoldierAlly", {-5.0f + 5.0f * float(i), 0, 5}, 0.0f));
        enemies.emplace_back(Spawn("SoldierEnemy", {-5.0f + 5.0f * float(i), 0, 31}, 180.0f));
    }
    for (Side* side : {&allies, &enemies})
        for (auto& n : *side) n->Died.Add(tally, &Tally::OnNPCDied);

    // A reference whose body has been cleared away is empty and counts as dead, just like a
    // soldier that still lies there.
    auto alive = [](const Side& side) {
        int n = 0;
        for (const auto& a : side) n += a && a->IsAlive();
        return n;
    };
    bool chased = false;
    int allyShots = 0, enemyShots = 0;
    // Adds up the shots of the soldiers that still exist. The sum drops when a body is cleared
    // away, so the highest value seen is kept: after 12 shots, a later sum of 7 leaves 12.
    auto count = [](const Side& side, int& shots) {
        int now = 0;
        for (const auto& a : side)
            if (a) now += a->NpcGunComponent->ShotsFired();
        shots = std::max(shots, now);
    };
    // The condition also gathers evidence while the fight runs. It remembers whether an ally was
    // ever at running pace with another NPC as target, which can no longer be seen at the end.
    const bool over = RunUntil(
        [&] {
            for (const auto& a : allies)
                chased |= a && a->IsAlive() && a->stepInterval == a->runStepTime && a->TargetAIComponent;
            count(allies, allyShots);
            count(enemies, enemyShots);
            return alive(allies) == 0 || alive(enemies) == 0;
        },
        180.0);
    ASSERT_TRUE(over) << alive(allies) << " allies and " << alive(enemies) << " enemies left";
    EXPECT_TRUE(chased);  // they closed in before firing
    EXPECT_GT(allyShots, 0);
    EXPECT_GT(enemyShots, 0);

    // If both sides fall at the same check, the enemies are picked and the next line fails, so a
    // draw does not pass.
    const Side& winners = alive(allies) == 0 ? enemies : allies;
    EXPECT_GE(alive(winners), 1);
    // With 2 survivors, for example, exactly 4 deaths must have been reported. A missing event or
    // a doubled one breaks the equality.
    EXPECT_EQ(tally->dead.size(), std::size_t(6 - alive(winners)));
    EXPECT_EQ(roster->Count(), alive(winners));
    // The player is a bystander far from the battle, so he must end with full hit points.
    EXPECT_EQ(rig.character->HitPoints(), rig.character->maximumHitPoints);

    // With nobody left to fight, the survivors let go of the dead.
    Run(3.0);
    for (const auto& a : winners)
        if (a && a->IsAlive()) {
            EXPECT_FALSE(a->TargetAIComponent);
            // A survivor hit in the last seconds looks six times as far, as far as the player.
            EXPECT_TRUE(!a->target || a->target.Get() == rig.object) << a->target->Path();
        }
    EXPECT_EQ(Errors(), "");
}

}  // namespace npctest
