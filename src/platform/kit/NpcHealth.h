#pragma once
#include <optional>

#include "platform/engine/Component.h"
#include "platform/kit/Damage.h"

namespace engine {
class Template;
class TypeRegistry;
}  // namespace engine

namespace kit {

class NpcBrain;

/// An NPC's hit points, its reaction to hits and its death. On the NPC's root object beside its
/// brain; damage reaches it from the hit zones on the body parts, or directly from a weapon that hits
/// the body.
///
/// A hit on a living NPC: the hit reaction (below) is decided on the hit points before the hit; the
/// damage is taken; `attackedTime` becomes the game time; the brain hears OnDamaged. When the hit
/// points then are zero or less, the NPC dies, exactly once: its voice stops, the brain raises
/// `Died`, and the death handling takes it out of the roster and its spawner, stops every routine on
/// the NPC (its object and children), lets the brain halt (OnDeath), switches the brain, the gun and
/// every collider off, and replaces the body by `deadReplacement`, removes it (`removeBody`), or lays it
/// on its back (removed after `bodyRemoveDelay` seconds when that is 0 or more). Damage to a dead NPC
/// does nothing at all.
///
/// Hit reaction, once until the brain clears `damaged`, not for a hunter nor an explosion, and only
/// when the hit points before the hit are below 0.65 of the initial ones: a hit from the player (unless
/// the brain ignores friendly fire) turns the NPC on the player's body; a hit from an NPC of another
/// faction turns it on that NPC.
class NpcHealth : public engine::Component, public IDamageable {
public:
    /// Hit points left. The value when the NPC first starts or is first hit counts as the initial one.
    float hitPoints = 100.0f;
    /// Factor on non-explosive player damage taken while the player stood behind the NPC's back at its
    /// last sight test (a stab in the back). 1 leaves such damage as it is.
    float backStabMultiplier = 1.0f;
    /// A template built at the NPC's pose when it dies (a corpse); the NPC object is then destroyed.
    const engine::Template* deadReplacement = nullptr;
    /// Without a replacement: destroy the NPC object at death instead of laying it down.
    bool removeBody = false;
    /// Seconds a laid-down body stays before it is destroyed; negative keeps it.
    float bodyRemoveDelay = -1.0f;

    void ApplyDamage(const DamageInfo& info) override;

    bool IsDead() const { return dead; }
    /// The hit points the NPC started with (the current ones before the first start or hit).
    float InitialHitPoints() const { return initialHitPoints.value_or(hitPoints); }

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    void React(NpcBrain& brain, const DamageInfo& info, float before);
    void Die(NpcBrain* brain);
    void RemoveBody();

    std::optional<float> initialHitPoints;
    bool dead = false;
};

}  // namespace kit
