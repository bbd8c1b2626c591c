#pragma once
#include <vector>

#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class GunComponent;
class PlayerCharacter;

/// The player's weapon set: an ordered list of weapon objects, one drawn at a time. A weapon's number
/// is its position in the list; when the set wakes it writes that number into each listed weapon's
/// `GunComponent` and tells the gun its set.
///
/// When it starts it gives every listed gun its own start-up (a full magazine, the reserve within its
/// limit), whether or not the gun's object is active, and then puts away every weapon but the current
/// one. The mission's weapon set-up that follows therefore stands, even for a gun drawn later.
///
/// `SelectWeaponCo` is the select-weapon routine; whoever starts it owns it (the mission controller,
/// or the set itself on next-weapon input). A later selection overrides one still running.
class PlayerArsenal : public engine::Component {
public:
    /// The weapon objects in order; empty entries are allowed and skipped.
    std::vector<engine::Ref<engine::GameObject>> weaponOrder;
    /// Number of the drawn weapon (scene data: the one shown at start).
    int currentWeapon = 0;
    /// Game seconds to put the drawn weapon away, and to draw the next before it can fire.
    float holsterTime = 0.2f;
    float drawTime = 0.3f;
    /// The player; found above the set, or in the scene, when empty.
    engine::Ref<PlayerCharacter> player;

    /// The gun of the drawn weapon, or null.
    GunComponent* CurrentGun() const;
    /// The gun of weapon `weaponNumber`, or null when out of range, empty or without a gun.
    GunComponent* GunAt(int weaponNumber) const;
    /// True while a select-weapon routine runs.
    bool IsSwitching() const { return switching; }

    /// The select-weapon routine: puts the drawn weapon away (`holsterTime`), deactivates every other
    /// weapon object, activates weapon `weaponNumber`, and makes its gun wait `drawTime` before it can
    /// fire. When that weapon is drawn already it only makes sure the others are put away, at once. A
    /// number outside the list, or an entry without a gun, changes nothing and writes one error line.
    /// Run it as a timed sequence; it stops early when the set is destroyed.
    engine::Co SelectWeaponCo(int weaponNumber);
    /// Starts the select-weapon routine on the set itself for the next weapon in the list (wrapping)
    /// that has a gun. Nothing happens with fewer than two such weapons or while a selection runs.
    void SelectNextWeapon();

    int ExecutionOrder() const override { return -250; }

    /// Registers "PlayerArsenal" with SelectNextWeapon as a bindable method.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;

private:
    void PutAwayAllBut(int weaponNumber);
    int selection = 0;  // counts selections, so a newer one tells an older to stop
    bool switching = false;
};

}  // namespace kit
