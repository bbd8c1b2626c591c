// Registration and queries of the level and weapon catalogue records.
#include "platform/engine/Reflect.h"
#include "platform/ui/Sprite.h"
#include "state/Level.h"
#include "state/LevelsInfo.h"
#include "state/Weapon.h"
#include "state/WeaponsInfo.h"

namespace state {

void Weapon::Register(engine::TypeRegistry& types) {
    engine::RegisterAsset<Weapon>(types, "Weapon")
        .Field("weaponName", &Weapon::weaponName)
        .Field("weaponImage", &Weapon::weaponImage)
        .Field("weaponModel", &Weapon::weaponModel)
        .Field("price", &Weapon::price)
        .Field("damage", &Weapon::damage)
        .Field("ammo", &Weapon::ammo)
        .Field("magazineSize", &Weapon::magazineSize)
        .Field("inaccuracy", &Weapon::inaccuracy);
}

void Level::Register(engine::TypeRegistry& types) {
    engine::RegisterAsset<Level>(types, "Level")
        .Field("description", &Level::description)
        .Field("clearReward", &Level::clearReward)
        .Field("rewardPerHeadshot", &Level::rewardPerHeadshot)
        .Field("recommendedWeapon", &Level::recommendedWeapon);
}

void LevelsInfo::Register(engine::TypeRegistry& types) {
    engine::RegisterAsset<LevelsInfo>(types, "LevelsInfo").Field("levels", &LevelsInfo::levels);
}

void WeaponsInfo::Register(engine::TypeRegistry& types) {
    engine::RegisterAsset<WeaponsInfo>(types, "WeaponsInfo").Field("weapons", &WeaponsInfo::weapons);
}

// Compares addresses, not contents, and the first match wins. A weapon that is not listed gives
// -1, so test the result before using it as an index.
int WeaponsInfo::IndexOf(const Weapon* weapon) const {
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i] == weapon) return int(i);
    return -1;
}

// One pass that keeps the best entry so far. The comparisons passed in are strict, so a tie stays
// with the earlier entry: damages 30, 50, 50 give the entry at index 1.
template <class Better>
const Weapon* WeaponsInfo::BestBy(Better isBetter) const {
    if (weapons.empty()) return nullptr;
    // The first entry may be null. Then `!best` lets the first non-null entry take its place
    // without calling `isBetter`, which would dereference the null. Later null entries are
    // skipped, and a list of nothing but nulls returns nullptr.
    const Weapon* best = weapons[0];
    for (std::size_t i = 1; i < weapons.size(); ++i)
        if (weapons[i] && (!best || isBetter(*weapons[i], *best))) best = weapons[i];
    return best;
}

const Weapon* WeaponsInfo::BestDamageWeapon() const {
    return BestBy([](const Weapon& a, const Weapon& b) { return a.damage > b.damage; });
}
const Weapon* WeaponsInfo::BestAmmoWeapon() const {
    return BestBy([](const Weapon& a, const Weapon& b) { return a.ammo > b.ammo; });
}
const Weapon* WeaponsInfo::BestMagazineWeapon() const {
    return BestBy([](const Weapon& a, const Weapon& b) { return a.magazineSize > b.magazineSize; });
}
const Weapon* WeaponsInfo::BestAccuracyWeapon() const {
    // The only comparison that uses less-than, because a smaller spread is better: 0.5 beats 2.0.
    return BestBy([](const Weapon& a, const Weapon& b) { return a.inaccuracy < b.inaccuracy; });
}

}  // namespace state
