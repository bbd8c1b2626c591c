// The difficulty in a fixed duel: one soldier, the player 8 m ahead. Each difficulty's scales go on
// the roster as the mission puts them there; the soldier's reaction, aim and harm are measured.
#include "NpcArena.h"
#include "state/Difficulty.h"

namespace npctest {
namespace {

struct Duel {
    double firstShot = -1.0;  // game seconds from the start to the first shot
    int shots = 0;
    float hpLost = 0.0f;
};

class DifficultyArena : public NpcArena {
public:
    void TestBody() override {}
    Duel Play(state::Difficulty d) {
        const state::DifficultyScale s = state::ScaleOf(d);
        Floor();
        kit::NpcRoster* r = Roster();
        r->inaccuracyScale = s.inaccuracy;
        r->reactionScale = s.reaction;
        r->playerDamageScale = s.damageToPlayer;
        MakePlayer({0, 0, 8});
        rig.character->maximumHitPoints = 1e6f;
        rig.character->SetHitPoints(1e6f);
        npc::AI* ai = MakeNpc("Shooter", {0, 0, 0}, {});
        kit::NpcGun* gun = ai->NpcGunComponent.Get();
        gun->damage = 10.0f;
        gun->spread = 5.0f;  // about half the shots of a burst find the player's body at 8 m
        gun->burstShots = 5;
        Duel out;
        const int frames = int(40.0 / world.FixedStep());
        for (int i = 0; i < frames; ++i) {
            world.Step();
            if (out.firstShot < 0.0 && gun->ShotsFired() > 0) out.firstShot = world.time.GameTimeExact();
        }
        out.shots = gun->ShotsFired();
        out.hpLost = 1e6f - rig.character->HitPoints();
        return out;
    }
};

TEST(Difficulty, RegularIsTheGameAsMadeAndNamesParse) {
    const state::DifficultyScale s = state::ScaleOf(state::Difficulty::Regular);
    EXPECT_EQ(s.inaccuracy, 1.0f);
    EXPECT_EQ(s.reaction, 1.0f);
    EXPECT_EQ(s.damageToPlayer, 1.0f);
    EXPECT_EQ(s.healBetweenWaves, 0.0f);
    EXPECT_EQ(state::ParseDifficulty("veteran"), state::Difficulty::Veteran);
    EXPECT_EQ(state::ParseDifficulty("Hard"), std::nullopt);
}

// Each run is a fresh world with the same seed: the same duel, only the difficulty differs.
TEST(Difficulty, RecruitFiresLaterAndMissesMoreAndVeteranTheOtherWay) {
    struct Row {
        state::Difficulty d;
        Duel duel;
        float hitRate = 0.0f;
    };
    std::vector<Row> rows;
    for (state::Difficulty d :
         {state::Difficulty::Recruit, state::Difficulty::Regular, state::Difficulty::Veteran}) {
        DifficultyArena arena;
        Row row{d, arena.Play(d)};
        const float perHit = 10.0f * state::ScaleOf(d).damageToPlayer;
        const float hits = row.duel.hpLost / perHit;
        EXPECT_NEAR(hits, std::round(hits), 1e-3f)
            << state::NameOf(d) << ": each hit takes the scaled damage";
        ASSERT_GE(row.duel.shots, 40) << state::NameOf(d);
        row.hitRate = hits / float(row.duel.shots);
        rows.push_back(row);
    }
    const Row &recruit = rows[0], &regular = rows[1], &veteran = rows[2];
    EXPECT_GT(recruit.duel.firstShot, regular.duel.firstShot);
    EXPECT_GT(regular.duel.firstShot, veteran.duel.firstShot);
    EXPECT_LT(recruit.hitRate, regular.hitRate);
    EXPECT_LT(regular.hitRate, veteran.hitRate);
    EXPECT_GT(regular.hitRate, 0.1f);
    EXPECT_LT(regular.hitRate, 0.9f) << "the spread must leave room to see the scale";
}

}  // namespace
}  // namespace npctest
