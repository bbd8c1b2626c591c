#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/kit/Damage.h"

namespace audio {
class AudioClip;
class AudioSource;
}  // namespace audio

namespace engine {
class TypeRegistry;
}

namespace kit {

class NpcBrain;
class NpcHealth;

/// A body part of an NPC: sits on the object of a collider (usually on the hit-zone layer 13) and
/// hands the damage it receives, times `damageMultiplier`, to the NPC's hit points.
///
/// A zone with a `headshotSound` is a head. Non-explosive damage from the player on a head plays the
/// sound on the zone's object, and the first such hit on this zone tells the player's
/// IHeadshotListener (see Damage.h) with the NPC's brain, before the damage is applied. Hits on a
/// dead NPC, or on a zone without hit points to feed, do nothing.
class HitZone : public engine::Component, public IDamageable {
public:
    float damageMultiplier = 1.0f;
    /// Makes the zone a head; played on each player hit on it.
    const audio::AudioClip* headshotSound = nullptr;
    float headshotVolume = 1.0f;
    /// The hit points fed; when empty, the nearest NpcHealth on this object or an ancestor.
    engine::Ref<NpcHealth> health;

    void ApplyDamage(const DamageInfo& info) override;

    bool IsHead() const { return headshotSound != nullptr; }
    /// True once this head zone has reported its headshot.
    bool HasDeliveredHeadshot() const { return headshotDelivered; }
    /// The hit points this zone feeds, or null.
    NpcHealth* Health();

    static void Register(engine::TypeRegistry& types);

private:
    void ReportHeadshot(const DamageInfo& info, NpcHealth& target);

    engine::Ref<audio::AudioSource> voice;
    bool headshotDelivered = false;
};

}  // namespace kit
