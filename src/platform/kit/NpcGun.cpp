/*
 * Fires an NPC's bursts as instant rays. Fire starts a coroutine that calls Shoot once per round;
 * Shoot plays sound and flash, casts from the brain's eye towards its aim point with random
 * scatter, and hands the damage to the first thing that can take it. The brain supplies origin,
 * aim point and layer mask, and is read afresh for each round, so a burst follows a moving aim.
 * The burst and flash handles let a new burst, a new shot or switching off replace what is still
 * running.
 */
#include "platform/kit/NpcGun.h"

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/kit/Damage.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/Physics.h"

namespace kit {

namespace {

/// The first enabled damageable component on `go` or its nearest ancestor that has one.
IDamageable* FindDamageable(engine::GameObject& go) {
    // Walking up lets a collider on a limb reach the health on the root, while a damageable part
    // nearer to the collider wins. Disabled ones are passed over and the search goes on upwards.
    for (engine::Transform* t = &go.transform(); t; t = t->Parent())
        for (const auto& c : t->gameObject().Components())
            if (!c->IsDestroyed() && c->IsEnabled())
                if (auto* d = dynamic_cast<IDamageable*>(c.get())) return d;
    return nullptr;
}

}  // namespace

void NpcGun::Awake() {
    if (muzzleFlash) muzzleFlash->SetActive(false);
}

void NpcGun::OnDisable() {
    StopCoroutine(burst);
    StopCoroutine(flash);
    // The stopped flash coroutine can no longer hide the flash, so it is hidden here.
    if (muzzleFlash) muzzleFlash->SetActive(false);
}

void NpcGun::Fire() {
    if (!IsActiveAndEnabled()) return;
    if (!GetComponent<NpcBrain>()) {
        world().log.Error("NpcGun on " + gameObject().Path() +
                          ": no NpcBrain on the object, nothing to aim with");
        return;
    }
    // A new call replaces a burst still under way; its remaining rounds are dropped.
    StopCoroutine(burst);
    burst = StartCoroutine(BurstCo(burstShots < 1 ? 1 : burstShots));
}

engine::Co NpcGun::BurstCo(int shots) {
    for (int i = 0; i < shots; ++i) {
        if (i > 0) co_await engine::WaitSeconds(burstInterval);
        // Looked up again each round, since the component may have gone during the wait.
        NpcBrain* brain = GetComponent<NpcBrain>();
        if (!brain) co_return;
        Shoot(*brain);
        if (IsDestroyed() || !IsActiveAndEnabled()) co_return;  // the hit ended the shooter
    }
}

engine::Co NpcGun::FlashCo() {
    co_await engine::WaitSeconds(muzzleFlashTime);
    if (muzzleFlash) muzzleFlash->SetActive(false);
}

math::Vector3 NpcGun::Scatter(const math::Vector3& direction) {
    const float scaled = spread * spreadScale;
    // A non-finite spread counts as none, and the shot goes straight.
    const float maxAngle = std::isfinite(scaled) ? math::Clamp(scaled, 0.0f, 90.0f) : 0.0f;
    if (maxAngle <= 0.0f) return direction;
    // Uniform over the spherical cap around `direction`.
    const float cosMax = std::cos(maxAngle * math::kDeg2Rad);
    // Drawing the cosine evenly, not the angle, spreads hits evenly over the area. With a 10
    // degree limit, a draw of 0.5 gives about 7.1 degrees, not 5, because the outer ring is
    // larger.
    const float cosT = 1.0f - world().random.Value() * (1.0f - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = world().random.Value() * 2.0f * math::kPi;
    // Near the vertical, the cross product with up would shrink towards zero and could not be
    // normalized, so another axis is used.
    const math::Vector3 helper = std::fabs(direction.y) < 0.99f ? math::kUp : math::kRight;
    const math::Vector3 u = glm::normalize(glm::cross(helper, direction));
    const math::Vector3 v = glm::cross(direction, u);
    return glm::normalize(direction * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT);
}

void NpcGun::Shoot(NpcBrain& brain) {
    ++shotsFired;
    if (fireSound) {
        // The emitter is made on the first shot that has a sound, then reused.
        if (!source) {
            audio::AudioSource* s = gameObject().AddComponent<audio::AudioSource>();
            s->playOnAwake = false;
            s->spatialBlend = 1.0f;
            source = s;
        }
        source->PlayOneShot(fireSound, math::Clamp01(fireVolume));
    }
    if (muzzleFlash) {
        muzzleFlash->SetActive(true);
        // Restarts the flash timer. With a 0.1 s flash and rounds 0.05 s apart, the earlier timer
        // would otherwise hide the flash in the middle of the next round's.
        StopCoroutine(flash);
        flash = StartCoroutine(FlashCo());
    }

    const math::Vector3 origin = brain.EyePoint();
    const math::Vector3 toAim = brain.lastVisibleTargetPosition - origin;
    const float length = glm::length(toAim);
    // Sound, flash and the shot count have already happened: a round with no usable aim is still
    // heard and counted.
    if (!std::isfinite(length) || length < 1e-4f) return;  // nowhere to aim
    const math::Vector3 direction = Scatter(toAim / length);

    // Trigger volumes (waves, order zones) are not solid: the bullet flies through them as the sight
    // test looks through them.
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    const std::vector<physics::RaycastHit> hits =
        physics::Physics::Of(world()).RaycastAll(origin, direction, range, brain.searchMask, settings);
    const engine::Transform& shooter = brain.transform();
    // The walk relies on hits being sorted from near to far; the first one that is not the
    // shooter's own ends the bullet.
    for (std::size_t i = 0; i < hits.size(); ++i) {
        engine::GameObject* go = hits[i].gameObject.Get();
        if (!go || go->transform().IsChildOf(shooter)) continue;  // looked through: the shooter's own body
        IDamageable* victim = FindDamageable(*go);
        if (!victim) return;  // a wall
        math::Vector3 point = hits[i].point;
        // The body collider of an NPC wraps its hit zones: the zone the ray goes on to reach takes it.
        if (auto* health = dynamic_cast<NpcHealth*>(victim)) {
            // With hits on body collider, then head zone, the body is found first and the zone
            // takes over both damage and hit point. The zone must belong to the same health, so
            // one on an NPC further back is not chosen; without a match the health itself takes
            // the hit.
            for (std::size_t j = i + 1; j < hits.size(); ++j) {
                engine::GameObject* next = hits[j].gameObject.Get();
                HitZone* zone = next ? next->GetComponent<HitZone>() : nullptr;
                if (zone && zone->IsEnabled() && zone->Health() == health) {
                    victim = zone;
                    point = hits[j].point;
                    break;
                }
            }
        }
        DamageInfo info;
        // The scale applies to the player alone: damage 10 with a scale of 0.5 costs him 5 and
        // another NPC 10.
        info.amount = dynamic_cast<PlayerCharacter*>(victim) ? damage * playerDamageScale : damage;
        info.point = point;
        info.direction = direction;
        info.explosive = false;
        info.fromPlayer = false;
        info.source = &brain.gameObject();
        victim->ApplyDamage(info);
        // One bullet harms one victim and does not pass through.
        return;
    }
}

void NpcGun::Register(engine::TypeRegistry& types) {
    // spreadScale and playerDamageScale are not listed, so this registration does not offer them
    // to scene data.
    engine::RegisterComponent<NpcGun>(types, "NpcGun")
        .Field("damage", &NpcGun::damage)
        .Field("burstShots", &NpcGun::burstShots)
        .Field("burstInterval", &NpcGun::burstInterval)
        .Field("spread", &NpcGun::spread)
        .Field("range", &NpcGun::range)
        .Field("fireSound", &NpcGun::fireSound)
        .Field("fireVolume", &NpcGun::fireVolume)
        .Field("muzzleFlash", &NpcGun::muzzleFlash)
        .Field("muzzleFlashTime", &NpcGun::muzzleFlashTime);
}

}  // namespace kit
