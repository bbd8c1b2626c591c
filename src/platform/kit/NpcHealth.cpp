/*
 * Takes a hit on an NPC from the damage call through to the body it leaves. `ApplyDamage` checks
 * the hit, lets `React` choose a new target for the brain, subtracts the damage and calls `Die`
 * once no hit points are left. The brain's hooks and death handlers run in the middle of this and
 * may destroy the NPC, so references to the component and its brain are tested again after those
 * calls.
 */
#include "platform/kit/NpcHealth.h"

#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/Template.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/physics/Collider.h"

namespace kit {

void NpcHealth::Start() {
    // A hit may come before the first start; the value `ApplyDamage` stored then is kept, as
    // `hitPoints` is already reduced.
    if (!initialHitPoints) initialHitPoints = hitPoints;
}

void NpcHealth::ApplyDamage(const DamageInfo& info) {
    if (dead || IsDestroyed()) return;
    // A NaN amount would turn `hitPoints` into NaN, for which the `<= 0` test below is never true,
    // so the NPC could not die. A negative amount would heal.
    if (!std::isfinite(info.amount) || info.amount < 0.0f) {
        world().log.Error("NpcHealth on " + gameObject().Path() + ": ignored a hit of " +
                          std::to_string(info.amount) + " (damage must be a finite number of at least 0)");
        return;
    }
    if (!initialHitPoints) initialHitPoints = hitPoints;

    engine::Ref<NpcHealth> self(this);
    NpcBrain* brain = GetComponent<NpcBrain>();
    const float before = hitPoints;
    float amount = info.amount;
    // Only the local amount is scaled: 20 with a multiplier of 3 takes 60 hit points, while
    // `OnDamaged` still receives 20.
    if (brain && info.fromPlayer && !info.explosive && brain->playerIsBehind) amount *= backStabMultiplier;

    if (brain) React(*brain, info, before);
    hitPoints -= amount;
    if (brain) {
        brain->attackedTime = world().time.Now();
        engine::Ref<NpcBrain> brainRef(brain);
        brain->OnDamaged(info);
        if (self.IsEmpty()) return;  // the hook destroyed the NPC
        // The hook may have removed the brain alone; `Die` accepts null.
        brain = brainRef.Get();
    }
    // `dead` is tested again because `OnDamaged` may have dealt a further hit that already went
    // through `Die`.
    if (hitPoints <= 0.0f && !dead) Die(brain);
}

void NpcHealth::React(NpcBrain& brain, const DamageInfo& info, float before) {
    if (brain.damaged || brain.huntPlayer || info.explosive) return;
    // Of 100 initial points the limit is 65: a hit taken at 70 causes no reaction however hard it
    // is, the next one at 60 does.
    if (!(before < 0.65f * InitialHitPoints())) return;
    if (info.fromPlayer) {
        if (brain.ignoreFriendlyFire) return;
        engine::GameObject* player = brain.PlayerBody();
        if (!player) player = info.source;
        if (!player) return;  // the attacker is not known
        brain.target = player;
        brain.targetEyeHeight = ReadPlayerStance(*player).bodyHeight * 0.25f;
        brain.playerAttacked = true;
        brain.TargetAIComponent = nullptr;
        brain.damaged = true;
        return;
    }
    NpcBrain* attacker = info.source ? info.source->GetComponentInParent<NpcBrain>() : nullptr;
    // Returning here leaves `damaged` false, so a later hit from an enemy can still turn the NPC.
    if (!attacker || attacker == &brain || attacker->factionNum == brain.factionNum) return;
    brain.target = &attacker->gameObject();
    brain.TargetAIComponent = attacker;
    brain.targetEyeHeight = attacker->ChestHeight();
    brain.damaged = true;
}

void NpcHealth::Die(NpcBrain* brain) {
    // Set before any handler runs, so that damage dealt from one of them returns early instead of
    // entering `Die` again.
    dead = true;
    engine::Ref<NpcHealth> self(this);
    engine::Ref<NpcBrain> brainRef(brain);

    if (brain && brain->vocalFx) brain->vocalFx->Stop();
    if (brain) brain->BroadcastDeathMsg();
    // A handler may have destroyed the NPC outright; then there is nothing left to handle.
    if (self.IsEmpty()) return;
    brain = brainRef.Get();

    if (brain) {
        NpcRoster* roster = brain->RosterComponent ? brain->RosterComponent.Get() : NpcRoster::Find(world());
        if (roster) roster->Unregister(brain);
        if (SquadSpawner* spawner = brain->SpawnerComponent.Get()) spawner->NpcDied(*brain);
    }

    // This sweep includes this component, so it has to come before the `Invoke` at the end, which
    // it would otherwise cancel.
    for (engine::Component* c : GetComponentsInChildren<engine::Component>(true)) {
        c->StopAllCoroutines();
        c->CancelInvoke();
    }
    if (brain) {
        brain->OnDeath();
        if (self.IsEmpty()) return;
        brain = brainRef.Get();
        if (brain) brain->SetEnabled(false);
    }
    for (NpcGun* gun : GetComponentsInChildren<NpcGun>(true)) gun->SetEnabled(false);
    for (physics::Collider* c : GetComponentsInChildren<physics::Collider>(true)) c->SetEnabled(false);

    engine::Transform& t = transform();
    if (deadReplacement) {
        engine::GameObject* parent = t.Parent() ? &t.Parent()->gameObject() : nullptr;
        world().Instantiate(deadReplacement, t.Position(), t.Rotation(), parent);
        world().Destroy(&gameObject());
        return;
    }
    if (removeBody) {
        world().Destroy(&gameObject());
        return;
    }
    // On its back: keep the heading, tip the body backwards about its right axis.
    const float yaw = t.EulerAngles().y;
    // The right-hand rotation applies first: the body tips by 90 degrees, then turns to its
    // heading. Earlier pitch and roll are dropped.
    t.SetRotation(math::AngleAxis(yaw, math::kUp) * math::AngleAxis(-90.0f, math::kRight));
    if (bodyRemoveDelay >= 0.0f) Invoke(&NpcHealth::RemoveBody, bodyRemoveDelay);
}

void NpcHealth::RemoveBody() {
    world().Destroy(&gameObject());
}

void NpcHealth::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<NpcHealth>(types, "NpcHealth")
        .Field("hitPoints", &NpcHealth::hitPoints)
        .Field("backStabMultiplier", &NpcHealth::backStabMultiplier)
        .Field("deadReplacement", &NpcHealth::deadReplacement)
        .Field("removeBody", &NpcHealth::removeBody)
        .Field("bodyRemoveDelay", &NpcHealth::bodyRemoveDelay);
}

}  // namespace kit
