/*
 * Passes damage on a body part to the NPC's hit points, scaled by the zone's multiplier.
 * ApplyDamage finds the NpcHealth, lets ReportHeadshot play the sound and tell the listener when
 * the hit qualifies, and only then applies the scaled damage. Since the listener may remove the
 * NPC or the zone, both are checked again in between.
 */
#include "platform/kit/HitZone.h"

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/math/Math.h"

namespace kit {

namespace {

// Returns the first live component on the object that implements the interface; destroyed ones may
// still be in the list and are passed over.
IHeadshotListener* ListenerOn(engine::GameObject& go) {
    for (const auto& c : go.Components())
        if (!c->IsDestroyed())
            if (auto* l = dynamic_cast<IHeadshotListener*>(c.get())) return l;
    return nullptr;
}

/// The player's headshot listener: on the damage's source or an ancestor of it, else on the player
/// object the NPC knows.
IHeadshotListener* FindListener(const DamageInfo& info, const NpcBrain* brain) {
    // Walks from the source up to the root, so the listener nearest the source wins.
    for (engine::Transform* t = info.source ? &info.source->transform() : nullptr; t; t = t->Parent())
        if (IHeadshotListener* l = ListenerOn(t->gameObject())) return l;
    if (brain)
        for (engine::GameObject* player : {brain->playerObj.Get(), brain->playerTransform.Get()})
            if (player)
                if (IHeadshotListener* l = ListenerOn(*player)) return l;
    return nullptr;
}

}  // namespace

NpcHealth* HitZone::Health() {
    // The ancestor search runs only while the reference is empty; its result is kept for later
    // hits.
    if (!health) health = gameObject().GetComponentInParent<NpcHealth>();
    return health.Get();
}

void HitZone::ApplyDamage(const DamageInfo& info) {
    NpcHealth* target = Health();
    if (!target || target->IsDead()) return;
    if (!std::isfinite(damageMultiplier) || damageMultiplier < 0.0f) {
        world().log.Error("HitZone on " + gameObject().Path() +
                          ": damageMultiplier must be a finite number of at least 0");
        return;
    }
    engine::Ref<NpcHealth> targetRef(target);
    if (IsHead() && info.fromPlayer && !info.explosive) {
        ReportHeadshot(info, *target);
        target = targetRef.Get();
        if (!target || IsDestroyed()) return;  // a listener removed the NPC
    }
    DamageInfo scaled = info;
    // Scales a copy, leaving the caller's DamageInfo as it was: 20 damage with a multiplier of 2.5
    // arrives as 50.
    scaled.amount = info.amount * damageMultiplier;
    target->ApplyDamage(scaled);
}

void HitZone::ReportHeadshot(const DamageInfo& info, NpcHealth& target) {
    if (!voice) {
        // Created on the first headshot and reused after that; playOnAwake is off so that only
        // PlayOneShot makes it sound.
        audio::AudioSource* s = gameObject().AddComponent<audio::AudioSource>();
        s->playOnAwake = false;
        s->spatialBlend = 1.0f;
        voice = s;
    }
    voice->PlayOneShot(headshotSound, math::Clamp01(headshotVolume));
    if (headshotDelivered) return;
    // Set before the listener runs, so another hit it causes on this zone cannot report twice.
    headshotDelivered = true;
    NpcBrain* brain = target.GetComponent<NpcBrain>();
    if (!brain) return;
    if (IHeadshotListener* listener = FindListener(info, brain)) listener->HeadshotDelivered(*brain);
}

void HitZone::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<HitZone>(types, "HitZone")
        .Field("damageMultiplier", &HitZone::damageMultiplier)
        .Field("headshotSound", &HitZone::headshotSound)
        .Field("headshotVolume", &HitZone::headshotVolume)
        .Field("health", &HitZone::health);
}

}  // namespace kit
