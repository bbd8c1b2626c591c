/*
 * Keeps a numbered list of weapon objects and swaps which one is active. Awake gives each gun its
 * number and owner, Start loads the guns and hides the others, and SelectWeaponCo then does each
 * swap as a timed coroutine. Overlapping runs are settled by two shared members: selection numbers
 * each accepted request, so an older run finds itself out of date after a wait, and switching
 * holds off next-weapon input meanwhile.
 */
#include "platform/kit/PlayerArsenal.h"

#include <string>

#include "platform/engine/Reflect.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

void PlayerArsenal::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerArsenal>(types, "PlayerArsenal")
        .Field("weaponOrder", &PlayerArsenal::weaponOrder)
        .Field("currentWeapon", &PlayerArsenal::currentWeapon)
        .Field("holsterTime", &PlayerArsenal::holsterTime)
        .Field("drawTime", &PlayerArsenal::drawTime)
        .Field("player", &PlayerArsenal::player)
        .Method("SelectNextWeapon", &PlayerArsenal::SelectNextWeapon);
}

GunComponent* PlayerArsenal::GunAt(int weaponNumber) const {
    if (weaponNumber < 0 || weaponNumber >= int(weaponOrder.size())) return nullptr;
    engine::GameObject* go = weaponOrder[std::size_t(weaponNumber)].Get();
    return go ? go->GetComponent<GunComponent>() : nullptr;
}

GunComponent* PlayerArsenal::CurrentGun() const {
    return GunAt(currentWeapon);
}

void PlayerArsenal::SetCarried(const std::vector<int>& weaponNumbers) {
    // Once the list has entries this makes carried non-empty, which ends the "everything is
    // carried" state. An empty weaponNumbers therefore leaves no weapon carried.
    carried.assign(weaponOrder.size(), false);
    for (int n : weaponNumbers)
        if (n >= 0 && n < int(carried.size())) carried[std::size_t(n)] = true;
}

bool PlayerArsenal::IsCarried(int weaponNumber) const {
    if (!GunAt(weaponNumber)) return false;
    // The size test covers a weaponOrder that has grown since SetCarried: the added entries count
    // as not carried.
    return carried.empty() ||
           (std::size_t(weaponNumber) < carried.size() && carried[std::size_t(weaponNumber)]);
}

std::vector<GunComponent*> PlayerArsenal::CarriedGuns() const {
    std::vector<GunComponent*> guns;
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (IsCarried(i)) guns.push_back(GunAt(i));
    return guns;
}

void PlayerArsenal::Awake() {
    if (!player) player = gameObject().GetComponentInParent<PlayerCharacter>();
    if (!player) player = world().FindObjectOfType<PlayerCharacter>(true);
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (GunComponent* gun = GunAt(i)) {
            gun->weaponNumber = i;
            gun->arsenal = this;
        }
}

void PlayerArsenal::Start() {
    // Every gun is loaded before any object is put away, and GunAt does not look at the active
    // state, so hidden guns are loaded too.
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (GunComponent* gun = GunAt(i)) gun->InitAmmo();
    if (GunAt(currentWeapon)) {
        PutAwayAllBut(currentWeapon);
    } else if (!weaponOrder.empty()) {
        world().log.Error(gameObject().Path() + ": PlayerArsenal currentWeapon " +
                          std::to_string(currentWeapon) +
                          " is not a weapon with a gun in weaponOrder; no weapon is put away");
    }
}

void PlayerArsenal::PutAwayAllBut(int weaponNumber) {
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (engine::GameObject* go = weaponOrder[std::size_t(i)].Get())
            if (i != weaponNumber && go->ActiveSelf()) go->SetActive(false);
}

namespace {
/// Clears the set's switching flag when the routine that set it ends, however it ends (finished,
/// stopped, or dropped with its owner), unless a newer selection has taken over.
struct SwitchGuard {
    // The reference is tested before the two pointers are followed, because they point into the
    // set and dangle once it is destroyed.
    engine::Ref<PlayerArsenal> set;
    int mine;
    bool* flag;
    const int* latest;
    ~SwitchGuard() {
        if (set && *latest == mine) *flag = false;
    }
};
}  // namespace

engine::Co PlayerArsenal::SelectWeaponCo(int weaponNumber) {
    engine::Ref<PlayerArsenal> self(this);
    if (!GunAt(weaponNumber)) {
        world().log.Error(gameObject().Path() + ": PlayerArsenal has no weapon number " +
                          std::to_string(weaponNumber) + " with a gun (it lists " +
                          std::to_string(weaponOrder.size()) + " weapons)");
        co_return;
    }
    if (!IsCarried(weaponNumber)) {
        world().log.Error(gameObject().Path() + ": PlayerArsenal weapon number " +
                          std::to_string(weaponNumber) + " is not carried by the player; it is not drawn");
        co_return;
    }
    // Taken only after both refusals, so a rejected request does not cancel a selection that is
    // still running.
    const int mine = ++selection;
    const GunComponent* drawnGun = CurrentGun();
    if (weaponNumber == currentWeapon && drawnGun && drawnGun->gameObject().ActiveSelf()) {
        PutAwayAllBut(weaponNumber);
        // Cleared by hand: the older run's guard sees a newer selection number and leaves the flag
        // alone.
        switching = false;
        co_return;
    }
    switching = true;
    SwitchGuard guard{self, mine, &switching, &selection};

    // While switching no gun of the set fires (GunComponent::CanFire).
    if (GunComponent* old = CurrentGun(); old && old->gameObject().IsActiveInHierarchy()) {
        co_await engine::WaitSeconds(holsterTime);
        // The set may have been destroyed during the wait, so self is tested before the member
        // selection is read.
        if (!self || selection != mine) co_return;
    }
    PutAwayAllBut(weaponNumber);
    currentWeapon = weaponNumber;
    GunComponent* gun = GunAt(weaponNumber);
    if (!gun) co_return;  // its object went while the old one was put away
    gun->gameObject().SetActive(true);
    gun->HoldFire(world().time.Now() + drawTime);
    WeaponDrawn.Raise(gun);
    // A WeaponDrawn handler can start another selection or destroy the set, so both are checked
    // again before the draw wait.
    if (!self || selection != mine) co_return;
    co_await engine::WaitSeconds(drawTime);
}

void PlayerArsenal::SelectNextWeapon() {
    if (switching) return;
    const int n = int(weaponOrder.size());
    for (int step = 1; step < n; ++step) {
        // The second modulo keeps the result in range for a negative currentWeapon. With 4 weapons
        // and number 3 drawn, step 1 gives 4 % 4 = 0, the first weapon.
        const int candidate = ((currentWeapon + step) % n + n) % n;
        if (candidate == currentWeapon) return;
        if (IsCarried(candidate)) {
            StartCoroutine(SelectWeaponCo(candidate));
            return;
        }
    }
}

}  // namespace kit
