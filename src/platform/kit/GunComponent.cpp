/*
 * Runs one weapon's trigger, magazine and reload. Each frame Update turns the player's input flags
 * into a weapon switch, a TryReload or a Fire. Fire spends one round and sends its rays through
 * CastShot, while TryReload starts the ReloadCo coroutine that moves rounds from the reserve to
 * the magazine. Both paths change the counts through SetBulletsLeft and SetAmmo, so listeners hear
 * of it. Those events and the damage call can run code that destroys the gun, which is why several
 * methods hold a Ref to it and test that before going on.
 */
#include "platform/kit/GunComponent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Damage.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/Physics.h"

namespace kit {

void GunComponent::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<GunComponent>(types, "GunComponent")
        .Field("bulletsLeft", &GunComponent::bulletsLeft)
        .Field("ammo", &GunComponent::ammo)
        .Field("bulletsPerClip", &GunComponent::bulletsPerClip)
        .Field("bulletsToReload", &GunComponent::bulletsToReload)
        .Field("maxAmmo", &GunComponent::maxAmmo)
        .Field("damage", &GunComponent::damage)
        .Field("inaccuracy", &GunComponent::inaccuracy)
        .Field("zoomSpreadScale", &GunComponent::zoomSpreadScale)
        .Field("fireRate", &GunComponent::fireRate)
        .Field("semiAuto", &GunComponent::semiAuto)
        .Field("pellets", &GunComponent::pellets)
        .Field("range", &GunComponent::range)
        .Field("hitMask", &GunComponent::hitMask)
        .Field("reloadTime", &GunComponent::reloadTime)
        .Field("silenced", &GunComponent::silenced)
        .Field("fireSnd", &GunComponent::fireSnd)
        .Field("emptySnd", &GunComponent::emptySnd)
        .Field("reloadSnd", &GunComponent::reloadSnd)
        .Method("Reload", &GunComponent::Reload);
}

void GunComponent::SetBulletsLeft(int value) {
    if (value < 0) {
        world().log.Error(gameObject().Path() + ": GunComponent magazine count " + std::to_string(value) +
                          " is below 0; set to 0");
        value = 0;
    }
    bulletsLeft = value;
    // Raised last, with the count already stored, so handlers read the new value and nothing here
    // touches the gun after they have run.
    BulletsChanged.Raise(this);
}

void GunComponent::SetAmmo(int value) {
    if (value < 0) {
        world().log.Error(gameObject().Path() + ": GunComponent reserve " + std::to_string(value) +
                          " is below 0; set to 0");
        value = 0;
    }
    ammo = value;
    AmmoChanged.Raise(this);
}

void GunComponent::InitAmmo() {
    if (ammoInitialised) return;
    // Set before the setters raise their events, so a handler that calls InitAmmo again returns at
    // once.
    ammoInitialised = true;
    engine::Ref<GunComponent> self(this);
    SetBulletsLeft(std::max(bulletsPerClip, 0));
    if (!self) return;
    // With maxAmmo 60 a reserve of 90 is cut to 60; with maxAmmo 0 it stays 90. AmmoChanged is
    // raised either way.
    SetAmmo(maxAmmo > 0 ? std::min(ammo, maxAmmo) : ammo);
}

void GunComponent::Start() {
    InitAmmo();
}

// Prefers the player its set names and falls back to one above the gun in the hierarchy. The
// result may be null, and callers must allow for that.
PlayerCharacter* GunComponent::Player() const {
    if (const PlayerArsenal* set = arsenal.Get())
        if (PlayerCharacter* p = set->player.Get()) return p;
    return gameObject().GetComponentInParent<PlayerCharacter>();
}

void GunComponent::PlaySound(const audio::AudioClip* clip) {
    if (!clip) return;
    if (audio::AudioSource* source = GetComponent<audio::AudioSource>()) source->PlayOneShot(clip);
}

// Two clocks gate a shot: readyTime, moved by HoldFire, and nextShotTime, moved by Fire. Fire
// itself checks neither, so callers that want the limits must ask first.
bool GunComponent::CanFire() const {
    const float now = world().time.Now();
    const PlayerArsenal* set = arsenal.Get();
    return IsActiveAndEnabled() && !reloading && !(set && set->IsSwitching()) && now >= readyTime &&
           now >= nextShotTime && bulletsLeft > 0;
}

bool GunComponent::TryReload() {
    // Refusing while reloading keeps two ReloadCo coroutines from moving rounds at the same time.
    if (reloading || bulletsLeft >= bulletsPerClip || ammo <= 0 || !IsActiveAndEnabled()) return false;
    StartCoroutine(ReloadCo());
    return true;
}

engine::Co GunComponent::ReloadCo() {
    engine::Ref<GunComponent> self(this);
    reloading = true;
    PlaySound(reloadSnd);
    for (;;) {
        // Restarted for each step, so ReloadProgress climbs from 0 to 1 once per step rather than
        // once per reload.
        reloadStepStart = world().time.Now();
        co_await engine::WaitSeconds(reloadTime);
        const int perStep = bulletsToReload > 0 ? bulletsToReload : bulletsPerClip;
        // The counts are read after the wait, as they may have changed during it. With a clip of
        // 30, 12 rounds loaded, a step of 30 and a reserve of 10, n is min(30, 18, 10) = 10, which
        // leaves 22 loaded and 0 in reserve.
        const int n = std::min({perStep, bulletsPerClip - bulletsLeft, ammo});
        if (n <= 0) break;
        // BulletsChanged handlers run before the reserve is reduced, so for that moment they see
        // the n rounds in both counts.
        SetBulletsLeft(bulletsLeft + n);
        if (!self) co_return;
        SetAmmo(ammo - n);
        if (!self) co_return;
        if (bulletsLeft >= bulletsPerClip || ammo <= 0) break;
    }
    reloading = false;
}

float GunComponent::ReloadProgress() const {
    // The negated test also turns away a NaN reloadTime, and it keeps the division below from
    // dividing by zero.
    if (!reloading || !(reloadTime > 0.0f)) return 0.0f;
    return std::clamp((world().time.Now() - reloadStepStart) / reloadTime, 0.0f, 1.0f);
}

void GunComponent::OnDisable() {
    // Disabling alone would leave the reload sequence running.
    StopAllCoroutines();
    // The stopped coroutine never reaches its own reset; without this line TryReload would refuse
    // from then on. Rounds moved by finished steps stay in the magazine.
    reloading = false;
}

bool GunComponent::Fire() {
    if (bulletsLeft <= 0) return false;
    engine::Ref<GunComponent> self(this);
    const float now = world().time.Now();
    shootStartTime = now;
    // With fireRate 0.12, a pull at time 10 lets Update fire again from 10.12.
    nextShotTime = now + fireRate;
    ++shotsFired;
    // Cleared once per pull, so the rays of all its pellets collect in one list.
    lastShotRays.clear();
    PlaySound(fireSnd);
    SetBulletsLeft(bulletsLeft - 1);
    const int rays = std::max(pellets, 1);
    // The player is looked up again for each ray, because the damage done by the previous one may
    // have removed him or this gun.
    for (int i = 0; i < rays && self; ++i) CastShot(Player());
    if (!self) return true;
    // The end of the pull: the shot's hits, and whatever they set off, are done.
    if (bulletsLeft == 0 && ammo == 0) AmmoFinished.Raise(this);
    return true;
}

void GunComponent::CastShot(PlayerCharacter* player) {
    physics::Physics* ph = physics::Physics::Find(world());
    if (!ph) return;  // no collider in the world: nothing to hit
    const LookController* view = player ? player->Look() : nullptr;
    const engine::Transform& from = view ? view->transform() : transform();
    const math::Vector3 origin = from.Position();

    float spread = inaccuracy * (player && player->zoomed ? zoomSpreadScale : 1.0f);
    // A NaN, infinite or negative spread becomes a dead-straight shot instead of spoiling the
    // direction.
    if (!std::isfinite(spread) || spread < 0.0f) spread = 0.0f;
    math::Vector3 local{0.0f, 0.0f, 1.0f};
    if (spread > 0.0f) {
        // Uniform over the disc of the cone's cross-section.
        const float theta = spread * std::sqrt(world().random.Value()) * math::kDeg2Rad;
        // Together with theta this picks a point in the cone: with spread 1 and a random value of
        // 0.25, the shot leans sqrt(0.25) = 0.5 degrees off centre, and phi turns that lean around
        // the forward axis.
        const float phi = world().random.Value() * 2.0f * math::kPi;
        local = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    }
    const math::Vector3 dir = from.TransformDirection(local);

    physics::QuerySettings settings;
    settings.includeTriggers = false;
    const std::vector<physics::RaycastHit> hits = ph->RaycastAll(origin, dir, range, hitMask, settings);
    const engine::Transform* playerRoot = player ? &player->transform() : nullptr;
    const engine::GameObject* weaponRoot = player ? player->weaponObj.Get() : nullptr;
    // Added before the hits are examined, so a ray that meets nothing is still recorded, with hit
    // left false.
    ShotRay& ray = lastShotRays.emplace_back();
    ray.origin = origin;
    ray.direction = dir;
    for (const physics::RaycastHit& hit : hits) {
        engine::GameObject* go = hit.gameObject.Get();
        if (!go) continue;
        // Skipped objects do not stop the bullet; the loop goes on to the next hit behind them.
        if (playerRoot && go->transform().IsChildOf(*playerRoot)) continue;
        if (weaponRoot && go->transform().IsChildOf(weaponRoot->transform())) continue;
        ray.hit = true;
        ray.point = hit.point;
        ray.normal = hit.normal;
        ray.object = go;
        ray.npc = go->GetComponent<HitZone>() || go->GetComponentInParent<NpcHealth>();
        if (IDamageable* target = go->GetComponentInParent<IDamageable>()) {
            DamageInfo info;
            info.amount = float(std::max(damage, 0));
            info.point = hit.point;
            info.direction = dir;
            info.explosive = false;
            info.fromPlayer = true;
            info.source = player ? &player->gameObject() : &gameObject();
            HitReport report;
            HitZone* zone = go->GetComponent<HitZone>();
            NpcHealth* health = zone ? zone->Health() : go->GetComponentInParent<NpcHealth>();
            // Must be read before ApplyDamage, otherwise a shot into a corpse would count as a
            // kill.
            const bool wasAlive = health && !health->IsDead();
            report.npc = health != nullptr;
            report.head = zone && zone->IsHead();
            report.point = hit.point;
            report.time = world().time.Now();
            engine::Ref<GunComponent> self(this);
            engine::Ref<NpcHealth> hurt(health);
            target->ApplyDamage(info);
            if (!self) return;
            // An NpcHealth destroyed by the hit counts as killed, provided it was alive before.
            report.killed = wasAlive && (!hurt || hurt->IsDead());
            lastHit = report;
            TargetHit.Raise(this);
        }
        return;  // a bullet stops at the first thing it meets
    }
}

void GunComponent::Update() {
    PlayerCharacter* player = Player();
    InputLocks* in = player ? player->Locks() : nullptr;
    if (!in) return;
    engine::Ref<GunComponent> self(this);
    const float now = world().time.Now();

    if (in->nextWeaponPress)
        if (PlayerArsenal* set = arsenal.Get()) {
            set->SelectNextWeapon();
            // A switch has begun, so this gun must not also fire or reload in the same frame.
            if (set->IsSwitching()) return;
        }
    if (now < readyTime) return;
    if (const PlayerArsenal* set = arsenal.Get(); set && set->IsSwitching()) return;
    if (in->reloadPress) TryReload();
    if (reloading) return;

    const bool wants = semiAuto ? in->firePress : in->fireHold;
    if (wants && now >= nextShotTime) {
        if (bulletsLeft > 0) {
            Fire();
            if (!self) return;
        } else if (!TryReload() && in->firePress) {
            // Needs a fresh press even on automatic guns, so holding the trigger on a dry gun does
            // not repeat the sound every frame.
            PlaySound(emptySnd);
        }
    }
    // Also covers a gun that is drawn with an empty magazine, without waiting for the trigger.
    if (bulletsLeft == 0 && ammo > 0 && !reloading) TryReload();
}

}  // namespace kit
