// The shipped levels stay inside their balance targets at Regular difficulty, measured with the
// simulator's human skill profiles on a small fixed seed set (the full table, 50 seeds, is in
// docs/balance.md): a novice with the Pistol clears level 1 at least 85 % of the time and level 2 at
// least 60 %; an average player with a level's recommended weapon clears it 60 to 90 % of the time.
// Levels 1 and 2 are held to the novice's floor only: a novice never does better than an average
// player, so with the novice targets met the average player clears them nearly always
// (docs/balance.md). Twenty seeds: ten leave a level that clears 75 % over fifty seeds at the edge of
// its band.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Balance.h"

namespace {

struct Target {
    int level;
    const char* weapon;  // the level's recommended weapon
    app::PilotSkill skill;
    double low, high;  // clear rate band, inclusive
};

TEST(BalanceTargetsTest, EveryShippedLevelClearsInsideItsBand) {
    using app::PilotSkill;
    const std::vector<Target> targets = {
        {1, "Pistol", PilotSkill::Novice, 0.85, 1.0},
        {2, "Pistol", PilotSkill::Novice, 0.60, 1.0},
        {3, "SMG", PilotSkill::Average, 0.60, 0.90},
        {4, "AssaultRifle", PilotSkill::Average, 0.60, 0.90},
        {5, "SniperRifle", PilotSkill::Average, 0.60, 0.90},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE("level " + std::to_string(t.level) + ", " + t.weapon +
                     (t.skill == PilotSkill::Novice ? ", novice" : ", average"));
        app::BalanceOptions o;
        o.levels = {t.level};
        o.weapons = {t.weapon};
        o.seeds = 20;
        o.skill = t.skill;
        o.contentDir = MFPS_SOURCE_DIR "/content";
        const engine::Result<app::BalanceTable> run = app::RunBalance(o);
        ASSERT_TRUE(run) << run.Error();
        ASSERT_EQ(run.Value().rows.size(), 1u);
        const app::BalanceRow& row = run.Value().rows[0];
        EXPECT_TRUE(row.recommended) << t.weapon << " is no longer the level's recommended weapon";
        EXPECT_EQ(row.timeouts, 0);
        EXPECT_GE(row.clearRate, t.low) << row.clears << " of " << row.missions << " cleared";
        EXPECT_LE(row.clearRate, t.high) << row.clears << " of " << row.missions << " cleared";
        EXPECT_EQ(run.Value().missionsWithErrors, 0) << run.Value().firstError;
    }
}

}  // namespace
