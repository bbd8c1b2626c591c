#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/kit/Damage.h"
#include "platform/math/Math.h"

namespace audio {
class AudioClip;
class AudioSource;
}  // namespace audio

namespace engine {
class TypeRegistry;
}

namespace kit {

class NpcGun;
class NpcHealth;
class NpcRoster;
class SquadSpawner;
class WaypointRoute;

/// The part of an NPC's brain that the kit reads and writes: the NPC roster, hit points, hit zones,
/// gun, spawner and triggers all work on it. The game's NPC behaviour derives from it and keeps these
/// names; on its own it is a brain that stands where it is and does nothing (enough for arenas in
/// tests).
///
/// "Transform" references of the behaviour (the target, the player's body) are held as the object
/// whose transform is meant. Every field is main-thread only.
class NpcBrain : public engine::Component {
public:
    // ---- set by the spawner ----

    /// Created by a SquadSpawner, which calls SpawnNPC itself once it has configured the NPC.
    bool spawned = false;
    /// The spawner that created the NPC; the death handling tells it. Empty for placed NPCs.
    engine::Ref<SquadSpawner> SpawnerComponent;
    /// Patrol route (empty: guard the post) and the one-based number of its first waypoint.
    engine::Ref<WaypointRoute> waypointRoute;
    int firstWaypoint = 1;
    /// Walk (true) or run (false) along the route.
    bool walkOnPatrol = true;
    /// Guard the post instead of patrolling.
    bool standWatch = false;
    /// Hunts the player across the map without detecting him first.
    bool huntPlayer = false;

    // ---- the player and the kit components ----

    /// The player object, and the object whose transform is the player's body as a target. The kit
    /// uses `playerTransform` for the body and falls back to `playerObj` when it is empty.
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> playerTransform;
    /// The scene object named "NPC Manager" and its roster; the death handling unregisters there.
    engine::Ref<engine::GameObject> NPCMgrObj;
    engine::Ref<NpcRoster> RosterComponent;
    /// This NPC's gun and hit points.
    engine::Ref<NpcGun> NpcGunComponent;
    engine::Ref<NpcHealth> HealthComponent;

    // ---- faction and targets ----

    /// 1 friendly to the player, 2 and 3 hostile to him (see Faction.h).
    int factionNum = 1;
    /// Hits from the player do not turn the NPC against him.
    bool ignoreFriendlyFire = false;
    /// The player has hit this NPC (set by the hit reaction).
    bool playerAttacked = false;
    /// Game time of the last hit taken; −16 means long ago.
    float attackedTime = -16.0f;
    /// The NPC has reacted to a hit (cleared by the behaviour when an attack ends).
    bool damaged = false;
    /// The player stood behind the NPC's back at the last sight test.
    bool playerIsBehind = false;
    /// The NPC heard the player shoot; the roster then gives up the stealth range cut.
    bool heardPlayer = false;
    /// The current target object (the player's body, his lean point, or another NPC), or empty.
    engine::Ref<engine::GameObject> target;
    /// The target's brain when the target is another NPC, else empty.
    engine::Ref<NpcBrain> TargetAIComponent;
    /// Height of the target's aim point above its origin, metres.
    float targetEyeHeight = 0.0f;
    /// The aim point: where the NPC turns to and where its gun fires. World metres.
    math::Vector3 lastVisibleTargetPosition{0.0f};
    /// Height of the eye point above the NPC's origin, metres; the gun fires from it.
    float eyeHeight = 0.4f;
    /// Factor on the roster's range against a crouching player (0.75 of it against a prone one).
    float sneakRangeMod = 0.4f;
    /// Layers that sight casts and the gun's shots test against. The behaviour sets it at activation.
    std::uint32_t searchMask = 0;

    // ---- orders ----

    /// Follows the player; leads the player (the group move order skips it).
    bool followPlayer = false;
    /// The player's use button toggles following (see CommandNPC).
    bool followOnUse = false;
    bool leadPlayer = false;
    /// An ordered move to `startPosition` is under way.
    bool orderedMove = false;
    /// Asks a running turn to end.
    bool cancelRotate = false;
    /// The post: where the NPC guards or returns to. World metres.
    math::Vector3 startPosition{0.0f};
    /// Set by an NpcOrderTrigger that sent this NPC somewhere.
    bool followed = false;

    // ---- voice ----

    float vocalVol = 0.7f;
    /// Lines said when the group is ordered to a position (by the first NPC of the group).
    const audio::AudioClip* moveToFx1 = nullptr;
    const audio::AudioClip* moveToFx2 = nullptr;
    /// The voice emitter; the death handling stops it.
    engine::Ref<audio::AudioSource> vocalFx;

    /// Raised once when the NPC's hit points reach zero, with this brain as sender.
    engine::Event<NpcBrain*> Died;

    // ---- hooks ----

    /// Starts the NPC's routines. The spawner calls it after configuring a spawned NPC; a placed NPC's
    /// behaviour calls it itself. Does nothing here.
    virtual void SpawnNPC() {}
    /// The player's use command ("follow me" / "stay here"). The player character calls it once per
    /// press of the use button while aiming at an NPC of faction 1 with `followOnUse` whose brain is
    /// on. Does nothing here.
    virtual void CommandNPC() {}
    /// Orders the NPC to `position`, running when `runToPos`: sets `orderedMove`, `cancelRotate` and
    /// `startPosition`; the behaviour's next step carries the move out.
    virtual void GoToPosition(math::Vector3 position, bool runToPos);
    /// Raises `Died` when it has a handler. Called once by NpcHealth, when a hit brings the hit
    /// points to zero, after the voice stopped and before the death handling.
    virtual void BroadcastDeathMsg();
    /// After every hit on the living NPC (its hit reaction done, the damage applied), before the
    /// death handling when the hit was fatal.
    virtual void OnDamaged(const DamageInfo& info) {}
    /// During the death handling, after every routine of the NPC was stopped and before its colliders
    /// go off and the body is handled: the place to halt the navigation agent and the animation.
    virtual void OnDeath() {}

    // ---- helpers ----

    /// The NPC's position + (0, 1, 0) × eyeHeight.
    math::Vector3 EyePoint() const;
    /// Height above the NPC's origin at which other NPCs aim at it: its chest, a quarter of its body
    /// capsule's height above the capsule's centre (as the player's chest is found), or `eyeHeight`
    /// when it has no capsule on its root object. The eye sits in the head zone, so aiming there
    /// would make every hit a headshot.
    float ChestHeight() const;
    /// The player's body as a target: `playerTransform`, else `playerObj`, else null.
    engine::GameObject* PlayerBody() const;
    /// True while the NPC has hit points left (an NPC without NpcHealth is never dead).
    bool IsAlive() const;

    /// Registers "NpcBrain" with its scene-data fields; the game's behaviour registers as derived.
    static void Register(engine::TypeRegistry& types);
};

}  // namespace kit
