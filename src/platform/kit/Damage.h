#pragma once
// Damage passed between weapons and whatever they hit, shared by the player and the NPC side of the
// kit.

#include "platform/math/Math.h"

namespace engine {
class GameObject;
}

namespace kit {

class NpcBrain;

/// One hit: how much, where, which way it travelled, and who caused it.
struct DamageInfo {
    /// Hit points to take away, before any hit-zone multiplier. Not negative.
    float amount = 0.0f;
    /// World point of the hit, metres.
    math::Vector3 point{0.0f};
    /// Unit direction the shot or blast travelled.
    math::Vector3 direction{0.0f};
    /// A blast rather than a bullet: never a headshot, and NPCs do not turn on its cause.
    bool explosive = false;
    /// Dealt by the player. Headshots and NPC hit reactions rely on it.
    bool fromPlayer = false;
    /// The object that caused the hit: the player character's object for the player's weapons, the
    /// shooting NPC's root object for an NPC weapon. May be null (an unknown cause). Valid for the call.
    engine::GameObject* source = nullptr;
};

/// Anything a weapon can hurt: the player character, the NPC hit zones and NPC hit points. A weapon
/// finds it on the object its ray hit, or on the nearest ancestor of that object that has one.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    /// Called on the main thread inside the weapon's firing step; may raise events synchronously.
    virtual void ApplyDamage(const DamageInfo& info) = 0;
};

/// Implemented by the player character. A head hit zone calls it when non-explosive damage from the
/// player reaches it for the first time, before that hit's damage is applied (so before the NPC's
/// death for the same shot). The zone looks for it on `DamageInfo::source` and its ancestors, then on
/// the player object the NPC knows (`NpcBrain::playerObj`).
class IHeadshotListener {
public:
    virtual ~IHeadshotListener() = default;
    virtual void HeadshotDelivered(NpcBrain& npc) = 0;
};

}  // namespace kit
