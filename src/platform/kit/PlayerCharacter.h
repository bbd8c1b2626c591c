#pragma once
#include <cstdint>
#include <limits>
#include "platform/engine/Engine.h"
#include "platform/kit/Damage.h"
#include "platform/physics/QueryOptions.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class InputLocks;
class LookController;
class NpcBrain;
class NpcRoster;
class PlayerArsenal;
class PlayerMover;

namespace detail {
/// Takes the head hit zones' call and hands it to the player character under another name, so that
/// the character's event can carry the name `HeadshotDelivered`.
class HeadshotRelay : public IHeadshotListener {
public:
    void HeadshotDelivered(NpcBrain& npc) final { RelayHeadshot(npc); }

protected:
    virtual void RelayHeadshot(NpcBrain& npc) = 0;
};
}  // namespace detail

/// The first-person player: hit points and their events, the crosshair and zoom flags, and the
/// references to the player's other kit components. Sits on the player object ("FPS Player"), beside
/// its body capsule, `PlayerMover`, `InputLocks` and `SightsZoom`.
///
/// Start-up: when woken it finds its mover and input on its own object and its weapon set on
/// `weaponObj` (or below it; or below itself when that is empty), and detaches itself from its parent
/// when `detachFromRoot` is set; when it starts it sets the time scale to 1 (a level loaded from a
/// paused or finished game runs) and finds the look controller. Its update runs before the game's.
///
/// Events are raised synchronously inside the step that causes them; all senders are as noted.
class PlayerCharacter : public engine::Component, public IDamageable, public detail::HeadshotRelay {
public:
    /// Raised on every assignment of the hit points (damage, healing, the set to 0 when an already
    /// dead player is hit, `SetHitPoints`). Sender: this player.
    engine::Event<PlayerCharacter*> HealthChanged;
    /// Raised once, when damage leaves the hit points below 1. Sender: this player.
    engine::Event<PlayerCharacter*> Died;
    /// Raised when the player's non-explosive damage first reaches a head hit zone of an NPC, before
    /// that hit's damage is applied; at most once per head zone (the zone keeps count). Sender: the hit
    /// NPC's brain.
    engine::Event<NpcBrain*> HeadshotDelivered;
    /// Raised after each damage that found the player alive has been taken off (after `HealthChanged`,
    /// before `Died`); `LastDamage` tells how much and from where. Sender: this player.
    engine::Event<PlayerCharacter*> Damaged;

    /// The last damage taken alive, for the screen's cues.
    struct DamageReport {
        float amount = 0.0f;
        /// Where it came from: the cause's position when it had one, else a metre back along the
        /// shot's path from the point hit.
        math::Vector3 from{0.0f};
        /// Game time it was taken; long ago until the first.
        float time = -100.0f;
    };
    const DamageReport& LastDamage() const { return lastDamage; }

    float maximumHitPoints = 100.0f;
    /// The crosshair is drawn only while this is set; the scripted walk clears it.
    bool crosshairEnabled = true;
    /// Aiming down the sights; written by `SightsZoom` each frame.
    bool zoomed = false;
    /// Take the player object out from under its parent (the kit root) when it wakes.
    bool detachFromRoot = true;
    /// The weapon root: the object under which the weapon set and its weapons live.
    engine::Ref<engine::GameObject> weaponObj;

    float HitPoints() const { return hitPoints; }
    /// Assigns the hit points and raises `HealthChanged`. Does not kill: only damage does. A
    /// non-finite value is refused with an error line.
    void SetHitPoints(float value);
    bool IsDead() const { return dead; }

    /// Takes `info.amount` off the hit points (raising `HealthChanged`), then raises `Died` when they
    /// are below 1 for the first time. On a dead player the hit points are set to 0 (raising
    /// `HealthChanged`) and nothing else happens. A negative or non-finite amount is refused with an
    /// error line.
    void ApplyDamage(const DamageInfo& info) override;
    /// Adds `amount` hit points, up to `maximumHitPoints`, and raises `HealthChanged`. Ignored on a
    /// dead player; a negative or non-finite amount is refused with an error line.
    void HealPlayer(float amount);
    /// Shows or hides the crosshair.
    void SetCrosshair(bool visible) { crosshairEnabled = visible; }

    InputLocks* Locks() const;
    PlayerArsenal* Arsenal() const;
    LookController* Look() const;
    PlayerMover* Mover() const;

    /// The references, settable from scene data; any left empty is found at start-up as described
    /// above.
    engine::Ref<InputLocks> locks;
    engine::Ref<PlayerArsenal> arsenal;
    engine::Ref<LookController> look;
    engine::Ref<PlayerMover> mover;

    /// How far the use button reaches to command a soldier (metres along the view).
    float useRange = 3.0f;
    /// How far along the view the use button can point a group move order at a surface (metres).
    float orderRange = 60.0f;
    /// Layers the use ray meets: level geometry and ground (0 and 10: they block it, and a group move
    /// order points there), NPC hit zones and NPC bodies.
    std::uint32_t useMask = physics::LayerMask({0, 10, 13, 20});

    /// The use button, on the first thing under the view. A soldier within `useRange` of the player's
    /// faction, following on use with its brain enabled, is commanded (follow me / stay here) and
    /// returned. A surface of level geometry or ground within `orderRange` gets the roster's group
    /// move order to the point looked at (NpcRoster::OrderGroupMove). Anything else does nothing.
    /// Returns the commanded soldier, or nullptr.
    NpcBrain* Use();

    /// What the use button would do now, by the same look along the view as `Use`: command a soldier,
    /// send the followers to a surface (only while there is a follower to send), or nothing. The touch
    /// controls show their USE button while it is not None.
    enum class UseTarget { None, Soldier, Surface };
    UseTarget WhatUseWouldDo() const;

    int ExecutionOrder() const override { return -500; }

    /// Registers "PlayerCharacter" with SetCrosshair and HealPlayer as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void RelayHeadshot(NpcBrain& npc) override;

private:
    /// The first thing under the view that the use button acts on: the soldier (returned through
    /// `npc`) or the surface point (through `point`). A caller to whom nothing beyond `endsBy` metres
    /// matters gives it: the look then tests nothing beyond and answers None there.
    UseTarget FindUseTarget(NpcBrain** npc, math::Vector3* point,
                            float endsBy = std::numeric_limits<float>::infinity()) const;
    /// NpcRoster::Find, kept while the roster found stays active (the search goes by name).
    const NpcRoster* Roster() const;

    mutable engine::Ref<NpcRoster> roster;

    float hitPoints = 100.0f;
    bool dead = false;
    DamageReport lastDamage;
};

}  // namespace kit
