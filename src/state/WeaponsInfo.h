#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "state/Weapon.h"

namespace state {

/// The weapon catalogue, at resource path "Data/Weapons/WeaponsInfo": entry n is weapon number n;
/// weapon 0 is owned from the first start and a higher number counts as stronger.
class WeaponsInfo : public engine::Asset {
public:
    static constexpr const char* kResourcePath = "Data/Weapons/WeaponsInfo";
    std::vector<const Weapon*> weapons;

    /// First position whose entry is `weapon` itself (the same record); -1 when none is.
    int IndexOf(const Weapon* weapon) const;
    /// The record with the highest damage; ties go to the lower weapon number; nullptr when empty.
    const Weapon* BestDamageWeapon() const;
    /// The record with the highest reserve ammo (ties: lower number).
    const Weapon* BestAmmoWeapon() const;
    /// The record with the largest magazine (ties: lower number).
    const Weapon* BestMagazineWeapon() const;
    /// The record with the lowest inaccuracy (ties: lower number).
    const Weapon* BestAccuracyWeapon() const;

    static void Register(engine::TypeRegistry& types);

private:
    template <class Better>
    const Weapon* BestBy(Better isBetter) const;
};

}  // namespace state
