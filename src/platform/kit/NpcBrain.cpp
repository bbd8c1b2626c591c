/*
 * Answers the questions other kit parts ask about an NPC: where its eye and chest are, which
 * object stands for the player, whether it lives. Nothing here moves the NPC; an order only writes
 * fields for a deriving behaviour to act on. The gun fires from EyePoint and the look assistance
 * sizes bodies by ChestHeight, so changing either shifts aiming elsewhere.
 */
#include "platform/kit/NpcBrain.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/physics/CapsuleCollider.h"

namespace kit {

void NpcBrain::GoToPosition(math::Vector3 position, bool runToPos) {
    orderedMove = runToPos;
    cancelRotate = true;
    // This is also the guard post, so an order replaces the old post, which is not kept.
    startPosition = position;
}

void NpcBrain::BroadcastDeathMsg() {
    if (!Died.IsEmpty()) Died.Raise(this, engine::EventArgs::Empty);
}

math::Vector3 NpcBrain::EyePoint() const {
    return transform().Position() + math::kUp * eyeHeight;
}

float NpcBrain::ChestHeight() const {
    const auto* capsule = GetComponent<physics::CapsuleCollider>();
    if (!capsule) return eyeHeight;
    // With centre 1.0, height 2.0 and a vertical scale of 1.2 this gives (1.0 + 0.5) * 1.2 = 1.8.
    // The eyeHeight fallback is not scaled.
    return (capsule->center.y + capsule->height * 0.25f) * transform().LossyScale().y;
}

engine::GameObject* NpcBrain::PlayerBody() const {
    if (engine::GameObject* body = playerTransform.Get()) return body;
    return playerObj.Get();
}

bool NpcBrain::IsAlive() const {
    // The stored reference wins; the object is searched only while it is empty.
    const NpcHealth* health = HealthComponent ? HealthComponent.Get() : GetComponent<NpcHealth>();
    return !health || !health->IsDead();
}

void NpcBrain::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<NpcBrain>(types, "NpcBrain")
        .Field("factionNum", &NpcBrain::factionNum)
        .Field("ignoreFriendlyFire", &NpcBrain::ignoreFriendlyFire)
        .Field("huntPlayer", &NpcBrain::huntPlayer)
        .Field("walkOnPatrol", &NpcBrain::walkOnPatrol)
        .Field("waypointRoute", &NpcBrain::waypointRoute)
        .Field("firstWaypoint", &NpcBrain::firstWaypoint)
        .Field("standWatch", &NpcBrain::standWatch)
        .Field("followPlayer", &NpcBrain::followPlayer)
        .Field("followOnUse", &NpcBrain::followOnUse)
        .Field("leadPlayer", &NpcBrain::leadPlayer)
        .Field("vocalVol", &NpcBrain::vocalVol)
        .Field("moveToFx1", &NpcBrain::moveToFx1)
        .Field("moveToFx2", &NpcBrain::moveToFx2)
        .Field("sneakRangeMod", &NpcBrain::sneakRangeMod)
        .Field("eyeHeight", &NpcBrain::eyeHeight);
}

}  // namespace kit
