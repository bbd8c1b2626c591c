// The balance simulator on the shipped content: the table is the same at any thread count, and bad
// options are refused with a message naming what was wrong.

#include "app/Balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Two weapons on one level over seeds 5, 6 and 7 make six missions, the count the table test
// asserts. Kept small because both tests run it or a spoiled copy of it.
app::BalanceOptions Small(int threads) {
    app::BalanceOptions o;
    o.levels = {1};
    // The two names are spelled differently on purpose: "pistol" must come back as the row
    // "Pistol", so case is ignored, and "Vector SMG" is found by the name its row carries,
    // although the error text for unknown weapons lists it as SMG.
    o.weapons = {"pistol", "Vector SMG"};
    o.seeds = 3;
    o.firstSeed = 5;
    o.threads = threads;
    o.maxSeconds = 40.0;  // enough for the first waves: the missions differ by seed
    o.contentDir = MFPS_SOURCE_DIR "/content";
    return o;
}

// Compares with exact equality, the played seconds included: the same seed must replay the same
// mission, so a tolerance would hide a dependence on thread timing.
bool Same(const app::MissionResult& a, const app::MissionResult& b) {
    return a.level == b.level && a.weapon == b.weapon && a.seed == b.seed && a.cleared == b.cleared &&
           a.timedOut == b.timedOut && a.seconds == b.seconds && a.damageTaken == b.damageTaken &&
           a.ammoLeft == b.ammoLeft && a.headshots == b.headshots && a.coins == b.coins &&
           a.errorLines == b.errorLines;
}

// Missions are compared index by index, so a table that lists them in the order the threads finish
// fails as surely as one with other results.
TEST(BalanceTest, TheTableIsTheSameAtAnyThreadCount) {
    const engine::Result<app::BalanceTable> one = app::RunBalance(Small(1));
    ASSERT_TRUE(one) << one.Error();
    const engine::Result<app::BalanceTable> three = app::RunBalance(Small(3));
    ASSERT_TRUE(three) << three.Error();
    const app::BalanceTable& a = one.Value();
    const app::BalanceTable& b = three.Value();

    // Both sizes are asserted before the loop, which takes its bound from a and indexes b with it.
    ASSERT_EQ(a.missions.size(), 6u);
    ASSERT_EQ(b.missions.size(), 6u);
    for (std::size_t i = 0; i < a.missions.size(); ++i)
        EXPECT_TRUE(Same(a.missions[i], b.missions[i])) << "mission " << i;
    // Holds the printed output to the same text too, so the JSON cannot contain the thread count
    // or a measured run time.
    EXPECT_EQ(app::FormatBalanceJson(a), app::FormatBalanceJson(b));
    EXPECT_EQ(a.missionsWithErrors, 0) << a.firstError;

    // Rows in level and weapon order, the seeds in order within them, and the game was really played:
    // the player fired and was fired at, differently from seed to seed.
    ASSERT_EQ(a.rows.size(), 2u);
    EXPECT_EQ(a.rows[0].weaponName, "Pistol");
    EXPECT_EQ(a.rows[1].weaponName, "Vector SMG");
    EXPECT_TRUE(a.rows[0].recommended);
    // Missions lie as weapon index times 3 plus seed offset: 0 to 2 are the first weapon with
    // seeds 5 to 7, and 3 is the second weapon's first seed.
    EXPECT_EQ(a.missions[0].seed, 5u);
    EXPECT_EQ(a.missions[2].seed, 7u);
    EXPECT_EQ(a.missions[3].weapon, a.rows[1].weapon);
    // One hurt player among the six is enough, as a single short mission may pass without a hit.
    EXPECT_TRUE(
        std::any_of(a.missions.begin(), a.missions.end(), [](const auto& m) { return m.damageTaken > 0; }));
    EXPECT_FALSE(Same(a.missions[0], a.missions[1]) && Same(a.missions[1], a.missions[2]));
    for (const app::MissionResult& m : a.missions) EXPECT_LT(m.ammoLeft, 500) << "the gun was fired";
}

// Refusals come at two stages: RunBalance checks values against the loaded content, and
// ParseCommandLine checks the form of the arguments.
TEST(BalanceTest, BadOptionsAreRefusedNamingWhatWasWrong) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas below capture nothing; a row that
        // needs a local variable would not convert to it.
        void (*change)(app::BalanceOptions&);
        const char* message;
    };
    const Case cases[] = {
        {"level past the end",
         [](app::BalanceOptions& o) {
             // The valid level 1 comes first, so a check that stops at the first entry would miss
             // the 9.
             o.levels = {1, 9};
         },
         "there is no level 9 (levels 1 to 5)"},
        {"level 0", [](app::BalanceOptions& o) { o.levels = {0}; }, "there is no level 0"},
        {"unknown weapon",
         [](app::BalanceOptions& o) {
             o.weapons = {"Pistol", "Laser"};
         },
         "there is no weapon \"Laser\" (weapons: Pistol, SMG, Shotgun, AssaultRifle, SniperRifle)"},
        {"no seeds", [](app::BalanceOptions& o) { o.seeds = 0; }, "--seeds must be at least 1, got 0"},
        {"content without levels",
         [](app::BalanceOptions& o) { o.contentDir = MFPS_SOURCE_DIR "/tests/fixtures/demo"; }, "no levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from fresh valid options, so the row's change is the sole fault and cannot leak
        // into the next row.
        app::BalanceOptions o = Small(1);
        c.change(o);
        const engine::Result<app::BalanceTable> r = app::RunBalance(o);
        ASSERT_FALSE(r);
        EXPECT_NE(r.Error().find(c.message), std::string::npos) << r.Error();
    }

    // What the command line itself refuses, before any content is read.
    const std::vector<std::vector<std::string>> bad = {{"balance", "--seeds", "0"},
                                                       {"balance", "--skill", "pro"},
                                                       {"balance", "--difficulty", "hard"},
                                                       {"balance", "--tactics", "maybe"},
                                                       {"balance", "--levels", "1,x"}};
    // args[1] is the option at fault in each row, and the message has to name it.
    for (const auto& args : bad) {
        const engine::Result<app::Options> r = app::ParseCommandLine(args);
        EXPECT_FALSE(r.Ok()) << args[1];
        EXPECT_NE(r.Error().find(args[1]), std::string::npos) << r.Error();
    }
    // "Assault Rifle" shows that the weapon list is split at commas and keeps its spaces.
    const engine::Result<app::Options> good = app::ParseCommandLine(
        {"balance", "--levels", "2,4", "--weapons", "Pistol,Assault Rifle", "--seeds", "7", "--first-seed",
         "100", "--skill", "Expert", "--difficulty", "veteran", "--tactics", "on", "--json"});
    ASSERT_TRUE(good.Ok()) << good.Error();
    EXPECT_EQ(good.Value().command, app::Options::Command::Balance);
    const app::BalanceArgs& b = good.Value().balance;
    EXPECT_EQ(b.levels, (std::vector<int>{2, 4}));
    EXPECT_EQ(b.weapons, (std::vector<std::string>{"Pistol", "Assault Rifle"}));
    EXPECT_EQ(b.seeds, 7);
    EXPECT_EQ(b.firstSeed, 100u);
    // The parsed arguments hold the skill in the form ParsePilotSkill takes, so the test converts
    // it before comparing.
    EXPECT_EQ(app::ParsePilotSkill(b.skill), app::PilotSkill::Expert);
    EXPECT_TRUE(good.Value().json);
}

}  // namespace
