// The shipped levels stay inside their balance targets at Regular difficulty, measured with the
// simulator's human skill profiles on twenty seeds (the full table, 50 seeds, is in docs/balance.md):
// a novice with the Pistol clears level 1 at least 85 % of the time and level 2 at least 60 %; an
// average player with a level's recommended weapon clears it 60 to 90 % of the time, and does at least
// as well with it as with any cheaper weapon. Seeds 31-50 stand for the table: over them every row
// below clears within about one mission of its rate over seeds 1-200 (docs/balance.md compares them);
// on level 1 the band leaves the average player 17 or 18 clears of 20.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Balance.h"

namespace {

constexpr int kSeeds = 20;
constexpr std::uint64_t kFirstSeed = 31;

engine::Result<app::BalanceTable> PlaySeeds(int level, std::vector<std::string> weapons,
                                            app::PilotSkill skill) {
    app::BalanceOptions o;
    o.levels = {level};
    o.weapons = std::move(weapons);
    o.seeds = kSeeds;
    o.firstSeed = kFirstSeed;
    o.skill = skill;
    o.contentDir = MFPS_SOURCE_DIR "/content";
    return app::RunBalance(o);
}

struct Band {
    int level;
    const char* weapon;  // the level's recommended weapon
    app::PilotSkill skill;
    double low, high;  // clear rate, inclusive
};

TEST(BalanceTargetsTest, EveryShippedLevelClearsInsideItsBands) {
    using app::PilotSkill;
    const std::vector<Band> bands = {
        {1, "Pistol", PilotSkill::Novice, 0.85, 1.0},
        {1, "Pistol", PilotSkill::Average, 0.85, 0.90},
        {2, "Pistol", PilotSkill::Novice, 0.60, 1.0},
        {2, "Pistol", PilotSkill::Average, 0.60, 0.90},
        {3, "SMG", PilotSkill::Average, 0.60, 0.90},
        {4, "AssaultRifle", PilotSkill::Average, 0.60, 0.90},
        {5, "SniperRifle", PilotSkill::Average, 0.60, 0.90},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE("level " + std::to_string(b.level) + ", " + b.weapon +
                     (b.skill == PilotSkill::Novice ? ", novice" : ", average"));
        const engine::Result<app::BalanceTable> run = PlaySeeds(b.level, {b.weapon}, b.skill);
        ASSERT_TRUE(run) << run.Error();
        ASSERT_EQ(run.Value().rows.size(), 1u);
        const app::BalanceRow& row = run.Value().rows[0];
        EXPECT_TRUE(row.recommended) << b.weapon << " is no longer the level's recommended weapon";
        EXPECT_EQ(row.timeouts, 0);
        EXPECT_GE(row.clearRate, b.low) << row.clears << " of " << row.missions << " cleared";
        EXPECT_LE(row.clearRate, b.high) << row.clears << " of " << row.missions << " cleared";
        EXPECT_EQ(run.Value().missionsWithErrors, 0) << run.Value().firstError;
    }
}

// Levels 1 and 2 recommend the Pistol, which nothing undercuts; from level 3 on a cheaper weapon that
// clears more often would make the shop's advice wrong.
TEST(BalanceTargetsTest, TheRecommendedWeaponBeatsEveryCheaperOne) {
    const std::vector<std::pair<int, std::vector<std::string>>> levels = {
        {3, {"Pistol", "SMG"}},
        {4, {"Pistol", "SMG", "Shotgun", "AssaultRifle"}},
        {5, {"Pistol", "SMG", "Shotgun", "AssaultRifle", "SniperRifle"}},
    };
    for (const auto& [level, weapons] : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const engine::Result<app::BalanceTable> run = PlaySeeds(level, weapons, app::PilotSkill::Average);
        ASSERT_TRUE(run) << run.Error();
        const std::vector<app::BalanceRow>& rows = run.Value().rows;
        ASSERT_EQ(rows.size(), weapons.size());
        const app::BalanceRow* recommended = nullptr;
        for (const app::BalanceRow& row : rows)
            if (row.recommended) recommended = &row;
        ASSERT_NE(recommended, nullptr)
            << "the recommended weapon is not among " << weapons.back() << " and the cheaper";
        for (const app::BalanceRow& row : rows) {
            if (&row == recommended) continue;
            EXPECT_LT(row.price, recommended->price) << row.weaponName;
            EXPECT_LE(row.clears, recommended->clears)
                << row.weaponName << " (" << row.price << " coins) clears " << row.clears << " of "
                << row.missions << ", the recommended " << recommended->weaponName << " "
                << recommended->clears;
        }
        EXPECT_EQ(run.Value().missionsWithErrors, 0) << run.Value().firstError;
    }
}

}  // namespace
