/*
 * Checks the weapon and level catalogues, first with records built in the tests and then with the
 * shipped content. The plain tests hand a catalogue pointers to local records, so each expected
 * winner or index is a known address. The fixture test loads the real catalogues by resource path
 * and checks rules the data itself must keep, such as distinct weapon figures and recommended
 * weapons that are in the weapon catalogue.
 */
#include "StateTestSupport.h"

namespace {

using CataloguesTest = state_test::StateTest;

void Fill(state::Weapon& w, float damage, int ammo, int magazine, float inaccuracy) {
    w.damage = damage;
    w.ammo = ammo;
    w.magazineSize = magazine;
    w.inaccuracy = inaccuracy;
}

TEST(Catalogues, RecordsCreatedWithoutDataHaveTheirDefaults) {
    state::Level level;
    EXPECT_EQ(level.clearReward, 100);
    EXPECT_EQ(level.rewardPerHeadshot, 20);
    EXPECT_EQ(level.description, "Level description...");
    EXPECT_EQ(level.recommendedWeapon, nullptr);
    state::Weapon weapon;
    EXPECT_EQ(weapon.weaponName, "New Weapon");
    EXPECT_EQ(weapon.price, 0);
    EXPECT_EQ(weapon.damage, 0.0f);
}

// Damage and magazine tie between b and c at 45 and 30, so the earlier b wins; ammo has a clear
// winner in c with 120. Accuracy is best where inaccuracy is lowest, and b and c tie there at 0.5.
TEST(Catalogues, BestOfQueriesKeepTheLowestNumberAmongEquals) {
    state::Weapon a, b, c;
    Fill(a, 30, 100, 10, 0.8f);
    Fill(b, 45, 80, 30, 0.5f);
    Fill(c, 45, 120, 30, 0.5f);
    state::WeaponsInfo info;
    info.weapons = {&a, &b, &c};
    EXPECT_EQ(info.BestDamageWeapon(), &b);
    EXPECT_EQ(info.BestAmmoWeapon(), &c);
    EXPECT_EQ(info.BestMagazineWeapon(), &b);
    EXPECT_EQ(info.BestAccuracyWeapon(), &b);

    state::WeaponsInfo one;
    one.weapons = {&a};
    for (const state::Weapon* best :
         {one.BestDamageWeapon(), one.BestAmmoWeapon(), one.BestMagazineWeapon(), one.BestAccuracyWeapon()})
        EXPECT_EQ(best, &a);

    state::WeaponsInfo empty;
    EXPECT_EQ(empty.BestDamageWeapon(), nullptr);
    EXPECT_EQ(empty.BestAccuracyWeapon(), nullptr);
    EXPECT_EQ(empty.IndexOf(&a), -1);
}

TEST(Catalogues, IndexOfIsBySameRecord) {
    state::Weapon a, b, stranger;  // equal values throughout
    state::WeaponsInfo info;
    // The record a is listed at 0 and 2, and the first position is the one returned.
    info.weapons = {&a, &b, &a};
    EXPECT_EQ(info.IndexOf(&a), 0);
    EXPECT_EQ(info.IndexOf(&b), 1);
    EXPECT_EQ(info.IndexOf(&stranger), -1) << "equal values are not the same record";
}

TEST_F(CataloguesTest, ShippedCataloguesLoadByTheirResourcePaths) {
    world->SetContentRoot(MFPS_SOURCE_DIR "/content");
    auto* weapons = world->resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    ASSERT_NE(weapons, nullptr) << world->log.Entries().back().text;
    // Must stop the test on failure, since the lines below index into the list.
    ASSERT_GE(weapons->weapons.size(), 5u);
    EXPECT_EQ(weapons->weapons[0]->price, 0) << "the first weapon is free";
    // The shop's bars must tell the weapons apart.
    for (std::size_t i = 0; i < weapons->weapons.size(); ++i)
        for (std::size_t k = i + 1; k < weapons->weapons.size(); ++k) {
            const state::Weapon& a = *weapons->weapons[i];
            const state::Weapon& b = *weapons->weapons[k];
            // Every pair must differ in all five figures; two weapons sharing just one of them,
            // such as the same ammo, fail the test.
            EXPECT_TRUE(a.price != b.price && a.damage != b.damage && a.ammo != b.ammo &&
                        a.magazineSize != b.magazineSize && a.inaccuracy != b.inaccuracy)
                << a.Name() << " and " << b.Name();
        }
    auto* levels = world->resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    ASSERT_NE(levels, nullptr);
    for (const state::Level* level : levels->levels) {
        ASSERT_NE(level, nullptr);
        // IndexOf compares addresses, so this passes only if the level refers to the very record
        // the weapon catalogue holds; an equal copy would give -1.
        EXPECT_GE(weapons->IndexOf(level->recommendedWeapon), 0) << level->Name();
    }
    // Mistyped loads give empty.
    EXPECT_EQ(world->resources.Load<state::LevelsInfo>(state::WeaponsInfo::kResourcePath), nullptr);
    EXPECT_EQ(world->resources.Load<state::WeaponsInfo>("Data/Weapons/Nothing"), nullptr);
}

}  // namespace
