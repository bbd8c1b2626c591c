#pragma once
#include <optional>

#include "platform/engine/Co.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace audio {
class AudioClip;
class AudioSource;
}  // namespace audio

namespace engine {
class TypeRegistry;
}

namespace kit {

class NpcBrain;

/// An NPC's weapon, on the NPC's root object beside its brain. `Fire` shoots one burst of
/// `burstShots` shots, `burstInterval` seconds of game time apart (the first inside the call). Each
/// shot is a ray from the brain's eye point towards the brain's `lastVisibleTargetPosition` as it is
/// at that shot, turned by a random angle of at most `spread` degrees, tested against the brain's
/// `searchMask` up to `range` metres. The shooter's own colliders and trigger volumes are looked
/// through; the first other collider met takes the hit, when it or an ancestor is damageable (a hit
/// zone, NPC hit points, the player character), with `damage` hit points; a body collider of an NPC
/// hands the hit to a hit zone of the same NPC further along the ray when there is one. Anything
/// else stops the shot.
///
/// Each shot plays `fireSound` on the gun's own audio source (added when the gun wakes and there is
/// none) and shows `muzzleFlash` for `muzzleFlashTime` seconds.
class NpcGun : public engine::Component {
public:
    float damage = 10.0f;
    int burstShots = 1;
    float burstInterval = 0.1f;
    /// Largest angle between a shot and the line to the aim point, degrees (0..90).
    float spread = 1.0f;
    float range = 500.0f;
    /// Times `spread`, and times `damage` on the player (the difficulty); set by the brain before it fires.
    float spreadScale = 1.0f;
    float playerDamageScale = 1.0f;
    const audio::AudioClip* fireSound = nullptr;
    float fireVolume = 1.0f;
    engine::Ref<engine::GameObject> muzzleFlash;
    float muzzleFlashTime = 0.05f;

    /// Fires one burst. Ignored while switched off; a new burst replaces one still running.
    void Fire();
    /// True while a burst still has shots to fire.
    bool IsFiring() const { return !burst.IsFinished(); }
    /// Shots fired since the gun woke.
    int ShotsFired() const { return shotsFired; }

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    engine::Co BurstCo(int shots);
    engine::Co FlashCo();
    void Shoot(NpcBrain& brain);
    math::Vector3 Scatter(const math::Vector3& direction);

    engine::Coroutine burst;
    engine::Coroutine flash;
    engine::Ref<audio::AudioSource> source;
    int shotsFired = 0;
};

}  // namespace kit
