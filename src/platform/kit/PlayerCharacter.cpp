/*
 * Holds the player's hit points and works out what the use button acts on. Accepted damage and
 * healing both pass through SetHitPoints, which stores the value and raises HealthChanged;
 * ApplyDamage alone goes on to Damaged and Died. Use and WhatUseWouldDo share one ray search,
 * FindUseTarget, so the action and the hint for it follow the same rules. Event handlers run
 * inside these calls and may change or destroy the player, so state is stored before a raise and
 * tested again after it.
 */
#include "platform/kit/PlayerCharacter.h"

#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcRoster.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerMover.h"

namespace kit {

void PlayerCharacter::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerCharacter>(types, "PlayerCharacter")
        .Field("hitPoints", &PlayerCharacter::hitPoints)
        .Field("useRange", &PlayerCharacter::useRange)
        .Field("orderRange", &PlayerCharacter::orderRange)
        .Field("maximumHitPoints", &PlayerCharacter::maximumHitPoints)
        .Field("crosshairEnabled", &PlayerCharacter::crosshairEnabled)
        .Field("detachFromRoot", &PlayerCharacter::detachFromRoot)
        .Field("weaponObj", &PlayerCharacter::weaponObj)
        .Field("locks", &PlayerCharacter::locks)
        .Field("arsenal", &PlayerCharacter::arsenal)
        .Field("look", &PlayerCharacter::look)
        .Field("mover", &PlayerCharacter::mover)
        .Method("SetCrosshair", &PlayerCharacter::SetCrosshair)
        .Method("HealPlayer", &PlayerCharacter::HealPlayer);
}

InputLocks* PlayerCharacter::Locks() const {
    return locks.Get();
}
PlayerArsenal* PlayerCharacter::Arsenal() const {
    return arsenal.Get();
}
LookController* PlayerCharacter::Look() const {
    return look.Get();
}
PlayerMover* PlayerCharacter::Mover() const {
    return mover.Get();
}

void PlayerCharacter::Awake() {
    if (!mover) mover = GetComponent<PlayerMover>();
    if (!locks) locks = GetComponent<InputLocks>();
    if (!arsenal) {
        // The weapon set may sit on inactive objects while the other weapons are put away.
        engine::GameObject* root = weaponObj ? weaponObj.Get() : &gameObject();
        // The search starts at weaponObj when it is set, otherwise at the player, and passes true
        // to take in inactive objects.
        arsenal = root->GetComponentInChildren<PlayerArsenal>(true);
    }
    // Filled from the set that was found, so both references are usable whichever one the scene
    // data gave.
    if (!weaponObj && arsenal) weaponObj = &arsenal->gameObject();
    if (detachFromRoot && transform().Parent()) transform().SetParent(nullptr, true);
}

void PlayerCharacter::Start() {
    // A level may be loaded from a paused game or a finished mission (both leave the scale at 0).
    world().time.SetTimeScale(1.0f);
    if (!look) look = world().FindObjectOfType<LookController>();
}

void PlayerCharacter::LateUpdate() {
    // After the input of this frame has been read (the locks run after the character).
    if (const InputLocks* in = Locks(); in && in->usePress && !dead) Use();
}

PlayerCharacter::UseTarget PlayerCharacter::FindUseTarget(NpcBrain** npc, math::Vector3* point,
                                                          float endsBy) const {
    physics::Physics* ph = physics::Physics::Find(world());
    if (!ph) return UseTarget::None;
    // Without a look controller the ray starts at the player's own transform and follows its
    // forward direction.
    const engine::Transform& from = look ? look->transform() : transform();
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    // One ray serves both ranges, so it runs to the longer one and each kind of target checks its
    // own limit below.
    const float reach = std::max(useRange, orderRange);
    auto ours = [&](const physics::RaycastHit& hit) {
        const engine::GameObject* go = hit.gameObject.Get();
        // A hit without an object counts as our own body and is skipped, which is why the object
        // can be used without a null test further down.
        return !go || go->transform().IsChildOf(transform());  // our own body
    };
    for (const physics::RaycastHit& hit : ph->RaycastUntil(
             from.Position(), from.Forward(), reach, useMask,
             [&](const physics::RaycastHit& hit) { return !ours(hit); }, settings, endsBy)) {
        // Only hits on our own body go round the loop again; the first other hit returns an answer
        // on every path.
        if (ours(hit)) continue;
        engine::GameObject* go = hit.gameObject.Get();
        if (NpcBrain* brain = go->GetComponentInParent<NpcBrain>()) {
            // An NPC that cannot be commanded still blocks the view, so the order does not pass
            // through to the wall behind. With a useRange of 3, a soldier at 5 metres gives None,
            // while a move-order surface at 5 metres is accepted under an orderRange of 60.
            if (hit.distance > useRange || brain->factionNum != 1 || !brain->followOnUse ||
                !brain->IsEnabled())
                return UseTarget::None;
            *npc = brain;
            return UseTarget::Soldier;
        }
        // A wall or the ground: the followers are sent to the spot looked at.
        if (hit.distance <= orderRange && NpcRoster::IsMoveOrderSurface(go->Layer())) {
            *point = hit.point;
            return UseTarget::Surface;
        }
        return UseTarget::None;
    }
    return UseTarget::None;
}

NpcBrain* PlayerCharacter::Use() {
    NpcBrain* npc = nullptr;
    math::Vector3 point{0.0f};
    switch (FindUseTarget(&npc, &point)) {
        case UseTarget::Soldier:
            npc->CommandNPC();
            return npc;
        case UseTarget::Surface:
            if (NpcRoster* roster = NpcRoster::Find(world())) roster->OrderGroupMove(point);
            break;
        case UseTarget::None:
            break;
    }
    return nullptr;
}

PlayerCharacter::UseTarget PlayerCharacter::WhatUseWouldDo() const {
    NpcBrain* npc = nullptr;
    math::Vector3 point{0.0f};
    const NpcRoster* r = Roster();
    const bool anyToSend = r && r->GroupMoveCandidates() > 0;
    // With no follower to send, a surface answers None like nothing at all, so only a soldier within
    // use range can change the answer: the look need not test what lies beyond.
    const UseTarget target =
        FindUseTarget(&npc, &point, anyToSend ? std::numeric_limits<float>::infinity() : useRange);
    if (target != UseTarget::Surface) return target;
    // A surface closer than useRange is still found when nobody can be sent, so it has to be
    // turned into None here.
    return anyToSend ? target : UseTarget::None;
}

const NpcRoster* PlayerCharacter::Roster() const {
    const NpcRoster* r = roster.Get();
    // A cached roster that has been destroyed or deactivated fails this test and is searched for
    // again. A failed search stores null, so the next call searches once more.
    if (r && r->gameObject().IsActiveInHierarchy()) return r;
    NpcRoster* found = NpcRoster::Find(world());
    roster = found;
    return found;
}

void PlayerCharacter::SetHitPoints(float value) {
    if (!std::isfinite(value)) {
        world().log.Error(gameObject().Path() + ": PlayerCharacter hit points must be a number, got " +
                          std::to_string(value));
        return;
    }
    // The value is not clamped: 20 hit points less 30 damage are stored as -10. The event is
    // raised even when the value stays the same.
    hitPoints = value;
    HealthChanged.Raise(this);
}

void PlayerCharacter::ApplyDamage(const DamageInfo& info) {
    if (!std::isfinite(info.amount) || info.amount < 0.0f) {
        world().log.Error(gameObject().Path() + ": PlayerCharacter refused damage of " +
                          std::to_string(info.amount));
        return;
    }
    // Returns before lastDamage is written, so the report keeps describing the last hit taken
    // alive.
    if (dead) {
        SetHitPoints(0.0f);
        return;
    }
    // Held by reference: a handler may destroy the player during the raise.
    engine::Ref<PlayerCharacter> self(this);
    // The report is filled in before SetHitPoints, so handlers of HealthChanged already read this
    // hit and not the one before.
    lastDamage.amount = info.amount;
    lastDamage.from = info.source ? info.source->transform().Position() : info.point - info.direction;
    lastDamage.time = world().time.Now();
    SetHitPoints(hitPoints - info.amount);
    if (self) Damaged.Raise(this);
    // The hit points are read again because a handler may have healed the player, which then
    // prevents the death. A handler may also have dealt further damage that killed the player, and
    // the test of dead keeps Died from being raised twice. The limit is 1, not 0: 100 less 99.5
    // leaves 0.5, which is dead.
    if (self && !dead && hitPoints < 1.0f) {
        // Set before the raise, so handlers of Died see IsDead as true and any damage they deal
        // takes the dead branch.
        dead = true;
        Died.Raise(this);
    }
}

void PlayerCharacter::HealPlayer(float amount) {
    if (!std::isfinite(amount) || amount < 0.0f) {
        world().log.Error(gameObject().Path() + ": PlayerCharacter refused healing of " +
                          std::to_string(amount));
        return;
    }
    if (dead) return;
    // The inner maximum keeps healing from lowering hit points that are already above the limit.
    // With a maximum of 100, 90 plus 25 gives 100, while 120 plus 10 stays at 120.
    SetHitPoints(std::min(hitPoints + amount, std::max(hitPoints, maximumHitPoints)));
}

void PlayerCharacter::RelayHeadshot(NpcBrain& npc) {
    HeadshotDelivered.Raise(&npc);
}

}  // namespace kit
