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
///
/// The player carries every listed weapon until `SetCarried` names the ones brought along (a mission
/// brings the one chosen in the shop); only carried weapons are drawn, by number or as the next one.
/// `WeaponDrawn` is raised with the gun each time the routine brings a weapon out.
class PlayerArsenal : public engine::Component {
public:
    /// Raised when the select-weapon routine has brought a weapon out (before its draw time has
    /// passed). Sender: that weapon's gun.
    engine::Event<GunComponent*> WeaponDrawn;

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

    /// From now on only the weapons with these numbers may be drawn; numbers outside the list are
    /// ignored. The weapon out at the moment stays out until another is drawn.
    void SetCarried(const std::vector<int>& weaponNumbers);
    /// True when weapon `weaponNumber` has a gun and the player carries it.
    bool IsCarried(int weaponNumber) const;
    /// The guns of the carried weapons, in list order.
    std::vector<GunComponent*> CarriedGuns() const;

    /// The select-weapon routine: puts the drawn weapon away (`holsterTime`), deactivates every other
    /// weapon object, activates weapon `weaponNumber`, and makes its gun wait `drawTime` before it can
    /// fire. When that weapon is drawn already it only makes sure the others are put away, at once. A
    /// number outside the list, an entry without a gun, or a weapon not carried changes nothing and
    /// writes one error line.
    /// Run it as a timed sequence; it stops early when the set is destroyed.
    engine::Co SelectWeaponCo(int weaponNumber);
    /// Starts the select-weapon routine on the set itself for the next carried weapon in the list
    /// (wrapping). Nothing happens when no other weapon is carried or while a selection runs.
    void SelectNextWeapon();

    int ExecutionOrder() const override { return -250; }

    /// Registers "PlayerArsenal" with SelectNextWeapon as a bindable method.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;

private:
    void PutAwayAllBut(int weaponNumber);
    /// Empty until SetCarried: every weapon is carried. Otherwise one flag per listed weapon.
    std::vector<bool> carried;
    int selection = 0;  // counts selections, so a newer one tells an older to stop
    bool switching = false;
};

}  // namespace kit
