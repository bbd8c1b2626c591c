#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/QueryOptions.h"

namespace audio {
class AudioClip;
}
namespace engine {
class TypeRegistry;
}

namespace kit {

class PlayerArsenal;
class PlayerCharacter;

/// One player weapon: its magazine and reserve, how it fires, reloads and hurts. Sits on a weapon
/// object listed by the player's `PlayerArsenal`; only the drawn weapon's object is active.
///
/// Each frame (while drawn and ready) it reads the player's `InputLocks`: next-weapon input asks the
/// set for the next weapon; reload input starts a reload; fire input (the press for a semi-automatic
/// gun, the hold otherwise) fires one trigger pull at most every `fireRate` seconds. A pull with an
/// empty magazine starts a reload when there is reserve, and fires nothing. A magazine emptied by a
/// shot starts a reload by itself when there is reserve.
///
/// One trigger pull: the shot's start time is noted, one round leaves the magazine (bullets changed),
/// `pellets` rays are cast from the view (the look controller's pivot) with a random spread of up to
/// `inaccuracy` degrees around its forward, each against `hitMask` up to `range` metres, skipping the
/// player's own objects and trigger volumes; the nearest hit of each ray gets `damage` through the
/// nearest `IDamageable` on the hit object or above it (hit zones, NPC hit points, anything else),
/// marked as the player's non-explosive damage. Only then, when magazine and reserve are both 0, the
/// gun raises `AmmoFinished`: at the end of the pull, after that shot's hits (and every event they
/// raised) have been processed.
///
/// Reloading takes `reloadTime` game seconds per step and moves up to `bulletsToReload` rounds (the
/// magazine's room and the reserve permitting) from the reserve into the magazine, magazine first
/// (bullets changed, then ammo changed); steps repeat until the magazine is full or the reserve empty.
class GunComponent : public engine::Component {
public:
    /// Raised on every assignment of the magazine count, of the reserve, and when a pull that fired
    /// left both at 0. Sender: this gun.
    engine::Event<GunComponent*> BulletsChanged;
    engine::Event<GunComponent*> AmmoChanged;
    engine::Event<GunComponent*> AmmoFinished;
    /// Raised when a shot's damage has been applied to something it can hurt; `LastHit` tells what
    /// it did. Sender: this gun.
    engine::Event<GunComponent*> TargetHit;

    /// What the last shot that hurt something did, for the screen's cues.
    struct HitReport {
        /// It hit an NPC (a hit zone or its hit points), not some other damageable thing.
        bool npc = false;
        /// It hit a head zone.
        bool head = false;
        /// It left the NPC dead that was alive before it.
        bool killed = false;
        math::Vector3 point{0.0f};
        /// Game time of the hit; long ago until the first.
        float time = -100.0f;
    };
    const HitReport& LastHit() const { return lastHit; }

    /// One ray of a trigger pull as it flew, for effects: where it started and went, and the first
    /// thing it met (the player's own objects skipped), hurtable or not.
    struct ShotRay {
        math::Vector3 origin{0.0f};
        math::Vector3 direction{0.0f, 0.0f, 1.0f};
        /// It met something within `range`; the fields below tell what and where.
        bool hit = false;
        math::Vector3 point{0.0f};
        math::Vector3 normal{0.0f, 1.0f, 0.0f};
        /// The object the ray met (a hit zone or body of an NPC, a wall, a crate).
        engine::Ref<engine::GameObject> object;
        /// It met an NPC (a hit zone or anything under its hit points).
        bool npc = false;
    };
    /// The rays of the last trigger pull (`pellets` of them; empty before the first).
    const std::vector<ShotRay>& LastShotRays() const { return lastShotRays; }
    /// Trigger pulls fired so far; a reader that remembers it sees each new pull once.
    std::uint64_t ShotsFired() const { return shotsFired; }

    /// Magazine capacity.
    int bulletsPerClip = 30;
    /// Rounds loaded per reload step; 0 or less loads a full magazine at once.
    int bulletsToReload = 30;
    /// Most reserve the gun carries; the reserve is cut to it when the gun starts. 0 or less: no limit.
    int maxAmmo = 0;
    /// Damage per hit.
    int damage = 20;
    /// Largest angle, degrees, between a shot and the view's forward.
    float inaccuracy = 1.0f;
    /// Spread multiplier while aiming down the sights.
    float zoomSpreadScale = 0.5f;
    /// Seconds between trigger pulls.
    float fireRate = 0.12f;
    /// One pull per press rather than while held.
    bool semiAuto = false;
    /// Rays per pull (a shotgun fires several); each does `damage`.
    int pellets = 1;
    /// Metres a shot travels.
    float range = 300.0f;
    /// Layers a shot can hit: all but "ignore ray casts" (2), the player (11) and NPC bodies (20), so
    /// shots reach the hit zones (13) inside the bodies.
    std::uint32_t hitMask = ~physics::LayerMask({2, 11, 20});
    /// Game seconds per reload step.
    float reloadTime = 1.5f;
    /// Quiet shots: NPCs do not hear them.
    bool silenced = false;
    /// Played on the gun's audio source, when it has one, per pull and on an empty pull.
    const audio::AudioClip* fireSnd = nullptr;
    const audio::AudioClip* emptySnd = nullptr;
    const audio::AudioClip* reloadSnd = nullptr;

    /// The weapon's position in its set; written by the set when it wakes.
    int weaponNumber = 0;
    /// Game time the last trigger pull started; long ago until the first.
    float shootStartTime = -100.0f;
    /// The set that lists this gun; written by the set.
    engine::Ref<PlayerArsenal> arsenal;

    int BulletsLeft() const { return bulletsLeft; }
    /// Assigns the magazine count and raises `BulletsChanged`. A negative value is taken as 0, with an
    /// error line.
    void SetBulletsLeft(int value);
    int Ammo() const { return ammo; }
    /// Assigns the reserve and raises `AmmoChanged`. A negative value is taken as 0, with an error line.
    void SetAmmo(int value);

    bool IsReloading() const { return reloading; }
    /// How far the running reload step is, 0 to 1; 0 when not reloading.
    float ReloadProgress() const;
    /// True when the gun may fire now: drawn, not reloading, its set not switching weapons, not held
    /// after being drawn, the fire rate permitting, rounds in the magazine.
    bool CanFire() const;
    /// Starts a reload when the magazine has room and the reserve has rounds; false when it could not.
    bool TryReload();
    /// TryReload, for bindings.
    void Reload() { TryReload(); }
    /// Keeps the gun from firing until game time `until` (the set draws and puts away weapons).
    void HoldFire(float until) { readyTime = until; }

    /// The gun's own start-up, once: a full magazine, the reserve within `maxAmmo`. Run by the set for
    /// every listed gun when it starts, and by the gun when it starts; later calls do nothing.
    void InitAmmo();
    /// One trigger pull as described above, whatever the input and the fire rate; false (and nothing
    /// fired) when the magazine is empty.
    bool Fire();

    int ExecutionOrder() const override { return -200; }

    /// Registers "GunComponent" with Reload as a bindable method.
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Co ReloadCo();
    PlayerCharacter* Player() const;
    void PlaySound(const audio::AudioClip* clip);
    void CastShot(PlayerCharacter* player);

    int bulletsLeft = 30;
    int ammo = 90;
    bool reloading = false;
    bool ammoInitialised = false;
    float readyTime = 0.0f;
    float nextShotTime = 0.0f;
    float reloadStepStart = 0.0f;
    HitReport lastHit;
    std::vector<ShotRay> lastShotRays;
    std::uint64_t shotsFired = 0;
};

}  // namespace kit
