#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Co.h"
#include "platform/engine/Ref.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcRoster.h"
#include "platform/math/Math.h"
#include "platform/physics/QueryOptions.h"
#include "platform/physics/RaycastHit.h"

namespace anim {
class Animation;
class AnimationClip;
class Animator;
}  // namespace anim
namespace audio {
class AudioClip;
class AudioSource;
}  // namespace audio
namespace engine {
class TypeRegistry;
}
namespace kit {
class GunComponent;
class NpcHealth;
class PlayerArsenal;
class PlayerMover;
class SpawnTrigger;
}  // namespace kit
namespace nav {
class NavMeshAgent;
}
namespace physics {
class CapsuleCollider;
class Collider;
}  // namespace physics

namespace npc {

/// The brain of one NPC soldier, enemy or ally. Sits on the NPC's root object beside its navigation
/// agent, its colliders, its NpcGun and its NpcHealth (with HitZone colliders on the body parts), and
/// the animation component on the root or on a child model.
///
/// The behaviour is a handful of timed sequences per NPC, all on the main thread and interleaving only
/// at their waits: the guard routine (StandWatch) or the patrol routine (Patrol) steps every 0.3 s of
/// game time; while a target is engaged they wait for the attack routine (AttackTarget, also every
/// 0.3 s), which waits for one shot routine (Shoot) per shot; a turn routine (RotateTowards) runs every
/// frame while the NPC turns; the footstep routine sleeps for the step interval and the model-yaw
/// routine runs every frame when the model is a child object. A hunter runs the attack routine alone.
///
/// Activation (OnEnable, every time the object is enabled): reads the player through the CameraControl
/// of the main camera, its own kit components, navigation agent, colliders and animation, and, unless
/// a SquadSpawner made it (`spawned`), spawns (SpawnNPC). The first start registers the NPC with the
/// roster on "NPC Manager" and rolls `randomSpawnChance`.
///
/// Times are game seconds (the scaled clock), distances metres, angles degrees. "Transform" references
/// are held as the object whose transform is meant.
class AI : public kit::NpcBrain {
public:
    // ---- set-up and the player ----

    /// Not used by the behaviour.
    engine::Ref<engine::GameObject> weaponObj;
    /// The player's mover (body capsule, lean point and amount, stance, sprint, drop time).
    engine::Ref<kit::PlayerMover> MoverComponent;
    /// The player's weapon set.
    engine::Ref<kit::PlayerArsenal> ArsenalComponent;
    /// The player's current gun as last seen by the hearing test.
    engine::Ref<kit::GunComponent> PlayerGunComponent;
    /// Not used by the behaviour.
    engine::Ref<kit::NpcHealth> TargetHealthComponent;
    /// This NPC's navigation agent.
    engine::Ref<nav::NavMeshAgent> agent;
    /// The colliders of the NPC object and its children, taken at activation.
    std::vector<engine::Ref<physics::Collider>> colliders;
    /// Collisions between `colliders` and the player's body capsule are switched off.
    bool collisionState = false;

    // ---- animation ----

    /// Clip animation on `objectWithAnims` (without `useAnimator`), or the animator (with it).
    engine::Ref<anim::Animation> AnimationComponent;
    engine::Ref<anim::Animator> AnimatorComponent;
    /// Not used.
    float animSpeed = 0.0f;
    /// Animate through the animator's bool parameters "Idle", "Walk", "Run", "Attacking" instead of
    /// named clips.
    bool useAnimator = false;
    /// Not used by the behaviour.
    bool recycleNpcObjOnDeath = false;
    /// The object carrying the animation component; the NPC itself when left empty.
    engine::Ref<engine::GameObject> objectWithAnims;
    /// Clips, addressed by their names in the clip animation.
    const anim::AnimationClip* shootAnim = nullptr;
    const anim::AnimationClip* idleAnim = nullptr;
    const anim::AnimationClip* walkAnim = nullptr;
    const anim::AnimationClip* runAnim = nullptr;

    // ---- spawning and locomotion ----

    /// Probability (0..1) that the NPC stays in the level at its first start. An NPC that leaves
    /// unregisters and is destroyed; one that a wave lists raises `Died` first, so that its wave can
    /// still be cleared.
    float randomSpawnChance = 1.0f;
    /// Metres per second; runSpeed is also the agent's initial speed. A requested speed above
    /// walkSpeed counts as running.
    float runSpeed = 6.0f;
    float walkSpeed = 1.0f;
    /// Playback speeds of the walking and running clips.
    float walkAnimSpeed = 1.0f;
    float runAnimSpeed = 1.0f;
    /// The speed the next TravelToPoint applies.
    float speedAmt = 1.0f;
    /// When the NPC last started running to catch up with the player it follows.
    float lastRunTime = 0.0f;
    /// Yaw offsets of the model while standing and while moving, and the current one.
    float idleYaw = 0.0f;
    float movingYaw = 0.0f;
    float yawAmt = 0.0f;
    /// The NPC's own object (its transform).
    engine::Ref<engine::GameObject> myTransform;
    /// The world up vector, (0, 1, 0) after activation.
    math::Vector3 upVec{0.0f, 0.0f, 0.0f};

    // ---- patrol and orders ----

    /// Walk the route once and guard its last waypoint.
    bool patrolOnce = false;
    /// The waypoint the NPC heads for.
    engine::Ref<engine::GameObject> curWayPoint;
    /// Not used.
    bool playerFollow = false;
    /// Times of the last accepted use command and of the last counted use press.
    float commandedTime = 0.0f;
    float talkedTime = 0.0f;
    /// The route is walked backwards.
    bool countBackwards = false;
    /// Distance at which a destination counts as reached.
    float pickNextDestDist = 2.5f;
    /// Time of the last successful spawning.
    float spawnTime = 0.0f;

    // ---- voice ----

    const audio::AudioClip* stayFx1 = nullptr;
    const audio::AudioClip* stayFx2 = nullptr;
    const audio::AudioClip* followFx1 = nullptr;
    const audio::AudioClip* followFx2 = nullptr;
    const audio::AudioClip* jokeFx = nullptr;
    const audio::AudioClip* jokeFx2 = nullptr;
    /// Quick use presses that must be exceeded for a joke line.
    int jokeActivate = 33;
    /// When the last joke line started, and the quick presses counted so far.
    float jokePlaying = 0.0f;
    int jokeCount = 0;
    std::vector<const audio::AudioClip*> tauntSnds;
    /// Firing cuts the voice off.
    bool cancelAttackTaunt = false;
    float lastTauntTime = 0.0f;
    /// Seconds between taunt attempts, the chance (0..1) that a due attempt plays, its volume.
    float tauntDelay = 2.0f;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    /// Lines played once when an attack begins (flat, heard everywhere), and their volume.
    std::vector<const audio::AudioClip*> alertSnds;
    float alertVol = 0.7f;
    /// The alert line has been played for the current attack.
    bool alertTaunt = false;

    // ---- footsteps ----

    /// The footstep emitter, added at the first activation.
    engine::Ref<audio::AudioSource> footstepsFx;
    std::vector<const audio::AudioClip*> footSteps;
    float footStepVol = 0.5f;
    /// Seconds between footsteps when walking and when running.
    float walkStepTime = 1.0f;
    float runStepTime = 1.0f;
    /// The current interval: walkStepTime, runStepTime, or -1 while standing.
    float stepInterval = 0.0f;
    /// Not used.
    float stepTime = 0.0f;

    // ---- attack ----

    /// Targets closer than this are fired at, farther ones chased.
    float shootRange = 15.0f;
    /// Range within which targets are engaged (2048 for a hunter), and within which shots are heard.
    float attackRange = 30.0f;
    float listenRange = 30.0f;
    /// Base pause after a shot.
    float shotDuration = 0.0f;
    /// Playback speed of the firing clip.
    float shootAnimSpeed = 1.0f;
    /// Effective engagement range: attackRange, or six times it for 6 s after a hit.
    float attackRangeAmt = 30.0f;
    /// Largest angle between facing and target direction at which the NPC fires.
    float shootAngle = 3.0f;
    /// Wait before each shot (raising the weapon), and the random spread added after it (clips).
    float delayShootTime = 0.35f;
    float randShotDelay = 0.75f;
    /// Draw the debug markers when the engine's debug drawing is on.
    bool drawDebugGizmos = false;

    // ---- detection ----

    /// The target was visible at the last sight test.
    bool targetVisible = false;
    /// Not used.
    float lastVisibleTime = 0.0f;
    /// The target's aim point at the last sight test, its distance and unit direction from the eye.
    math::Vector3 targetPos{0.0f, 0.0f, 0.0f};
    float targetRadius = 0.0f;
    /// Until this time (2 s after each shot) the NPC holds still instead of walking.
    float attackTime = -16.0f;
    /// No shot routine is running.
    bool attackFinished = true;
    /// A turn routine is running.
    bool turning = false;
    float targetDistance = 0.0f;
    math::Vector3 targetDirection{0.0f, 0.0f, 0.0f};
    /// The hits of the last sight cast, nearest first (in a large crowd, those of the legs cast).
    std::vector<physics::RaycastHit> hits;
    bool sightBlocked = false;
    /// The target is the player's lean point.
    bool pursueTarget = false;
    /// Keeps searching for a lost or heard target until this time.
    float timeout = 0.0f;
    /// The NPC heard its NPC target shoot.
    bool heardTarget = false;
    /// Not used.
    bool damagedState = false;
    float lastDamageTime = 0.0f;
    /// The hit on the target from the last successful sight test.
    physics::RaycastHit attackHit;

    // ---- tactics (all off unless `tactics`) ----

    /// Fight like a soldier: take cover when hit, hurt or spent, fire from its edge, alert the wave,
    /// search the last seen point, flank in squads of three or more. Off: the behaviour above alone.
    bool tactics = false;
    /// Health fraction (0..1) under which the soldier keeps to cover between bursts.
    float coverHealth = 0.5f;
    /// How far around the soldier cover is looked for, metres.
    float coverRadius = 10.0f;
    /// Wave mates within this many metres are alerted.
    float alertRadius = 25.0f;
    /// Seconds spent looking around at the last seen point before going back to the post.
    float searchLookTime = 4.0f;
    /// The aim pause after a hit, seconds.
    float flinchTime = 0.4f;
    /// Seconds between leaving cover to fire and between bursts from its edge.
    float coverPeekDelay = 1.5f;
    /// The voice line said when alerting mates (the alert lines when empty).
    std::vector<const audio::AudioClip*> alertMatesSnds;

    /// Where the soldier stands in his tactical cycle.
    enum class Tactic { None, SeekCover, InCover, Peek, Search, LookAround, Flank };
    Tactic tactic = Tactic::None;
    /// The hidden point he runs to, and the visible point at its edge he fires from.
    bool hasCover = false;
    math::Vector3 coverPoint{0.0f};
    math::Vector3 peekPoint{0.0f};
    /// The cover candidates of the last search and whether each is hidden from the player (debug drawing).
    std::vector<math::Vector3> coverCandidates;
    std::vector<bool> coverHidden;
    /// The last search found no hidden point; retried once the player moved.
    bool coverFailed = false;
    /// Where the player was last seen, heard or reported; what a search goes to.
    math::Vector3 lastKnownPosition{0.0f};
    bool hasLastKnown = false;
    /// The flank path being walked (corners) and the corner he heads for.
    std::vector<math::Vector3> flankPath;
    int flankCorner = 0;
    /// No aim until this time (the flinch).
    float flinchUntil = -16.0f;
    /// Cover is wanted (hit, hurt, or after a burst).
    bool wantCover = false;
    /// The tactical line of the last event ("took cover", "alerted 2 mates", "searching", "flanking").
    std::string lastTactic;

    /// This soldier is his squad's flanker for the current fight.
    bool flanker = false;
    /// A mate's alert (or a hit) set him on the player before his own sight test did.
    bool alerted = false;

    /// Reports an alert by a mate: the player was at `position`. Turns towards it and engages; false
    /// when he has no tactics, is already on the player, or cannot (dead, hunting).
    bool Alert(math::Vector3 position);
    /// The player's eye: the main camera, or his body's eye height.
    math::Vector3 PlayerEye() const;
    /// True when the player's eye cannot see a soldier standing at `point` (level geometry between).
    bool HiddenFromPlayer(math::Vector3 point) const;
    /// Queries that cover and flank searches of all soldiers may make in one frame.
    static constexpr int kTacticQueriesPerFrame = 24;

    // ---- operations ----

    /// Starts the NPC's routines: footsteps, model yaw, and the guard, patrol or (for a hunter) attack
    /// routine. Off the navigation mesh it writes one log line and nothing starts.
    void SpawnNPC() override;
    /// Sends the agent to `position` at `speedAmt` and picks the locomotion pose; ignored while a shot
    /// routine runs.
    void TravelToPoint(math::Vector3 position);
    /// Picks the locomotion animation and the footstep interval for `speed` (m/s).
    void SetSpeed(float speed);
    /// The turn routine: stops the agent and turns the NPC's yaw towards the aim point by
    /// rotationSpeed x frame time per frame for at most turnTimer seconds, or until `cancelRotate`.
    engine::Co RotateTowards(math::Vector3 position, float rotationSpeed, float turnTimer, bool attacking);
    /// The footstep routine, for the life of the NPC.
    engine::Co PlayFootSteps();
    /// The model-yaw routine, every frame for the life of the NPC.
    engine::Co UpdateModelYaw();

    /// The sight test: validates the target, hears the player's shots, switches between the player's
    /// body and lean point, and casts from the eye point to the target's aim point.
    void CanSeeTarget();
    /// The sight test's cast and scan alone, for a possible target rather than the current one:
    /// true when `candidate` (the player's body or another NPC's object) is active, within
    /// `attackRangeAmt` of the eye point at `aimHeight` above its origin, not behind a calm NPC's back
    /// (the player), and nothing but the candidate or this NPC is in the way. Changes nothing.
    bool CanSee(engine::GameObject& candidate, float aimHeight) const;

    /// The patrol and guard routines, and the back-and-forth step along the route.
    engine::Co Patrol();
    engine::Co StandWatch();
    engine::GameObject* PickNextWaypoint(engine::GameObject* currentWaypoint, int curWaypointNumber);

    /// The attack routine, the run towards the target, and one shot cycle.
    engine::Co AttackTarget();
    void SearchTarget();
    engine::Co Shoot();

    /// The player's use command: follow me / stay here, and the joke after many quick presses.
    void CommandNPC() override;
    /// Forgets the target and joins faction `factionChange`.
    void ChangeFaction(int factionChange);
    /// Records the debug markers in the world's DebugDraw (nothing unless `drawDebugGizmos`).
    void OnDrawGizmos();

    // ---- what the routines read of the player ----

    /// The player's lean point, or null.
    engine::GameObject* LeanPoint() const;
    /// The player's body capsule, or null.
    physics::CapsuleCollider* PlayerCapsule() const;
    /// A quarter of the player's body height: the chest above his origin.
    float PlayerChestHeight() const;
    /// The target's brain when it is an AI, else null.
    AI* TargetAI() const;

    /// More NPCs than this on the roster make a crowd no level comes near. There sight is cast in legs
    /// (kFirstSightLeg metres, then each leg twice the last) and stops at the leg where the view is
    /// decided, since in a packed crowd a mate a metre off blocks it as surely as a wall; and a calm
    /// soldier makes no cast at a player behind his back. Smaller crowds cast the whole way at once.
    static constexpr int kLargeCrowd = 128;
    static constexpr float kFirstSightLeg = 0.5f;
    /// True when this NPC's roster holds a large crowd.
    bool InLargeCrowd() const;

    /// Mask of the layers sight casts and the gun test: 0, 10, 11, 13 and 20.
    static constexpr std::uint32_t kSearchMask = physics::LayerMask({0, 10, 11, 13, 20});
    /// The debug log line of an NPC that finds no navigation mesh at spawning.
    static constexpr const char* kNoNavMeshMessage =
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC "
        "closer to "
        "navmesh.";

    /// Registers "AI" as derived from "NpcBrain", with its scene-data fields. The kit's NPC types
    /// must be registered first (RegisterNpc does both).
    static void Register(engine::TypeRegistry& types);

protected:
    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;
    void OnDeath() override;

private:
    // activation pieces
    void ReadPlayer();
    /// The camera rig ReadPlayer found last (a player::CameraControl), asked again while it lives
    /// instead of searching the scene.
    engine::Ref<engine::Component> playerCamera;
    void SetUpVoices();
    void SetUpAnimation();
    void CollectColliders();
    void ReportBadFirstWaypoint(int count);

    // step pieces shared by the patrol and guard routines
    void UpdateRange();
    void SetUpCollisions();
    bool WantsToEngage() const;
    void LookForTarget();
    void StandStill();
    void FollowThePlayer();
    void StartGuard();

    // the sight cast
    enum class SightCast { Body, LeanPoint, Thin };
    std::vector<physics::RaycastHit> SightHits(SightCast cast, math::Vector3 eye, math::Vector3 direction,
                                               float distance) const;
    /// A calm NPC does not see the player behind its back (unless he sprints or it hunts, was hit,
    /// heard him or searches).
    bool BlindToPlayerBehind() const;
    /// Scans a sight cast's hits in order: true when one that is neither part of `t` nor of this NPC
    /// comes first (for a calm ally, the player's body parts also block a view past him). The hit on
    /// the target, when the scan reaches one, goes to `onTarget`.
    bool SightBlockedBy(const std::vector<physics::RaycastHit>& cast, const engine::GameObject& t,
                        bool targetIsBody, const physics::RaycastHit** onTarget) const;
    /// The large crowd's cast in legs: true when the view of `t` is blocked. The hits of the legs cast
    /// go to `cast`, the hit on the target (when the view reaches it) to `onTarget`.
    bool SightBlockedInLegs(SightCast kind, math::Vector3 eye, math::Vector3 direction, float distance,
                            const engine::GameObject& t, bool targetIsBody,
                            std::vector<physics::RaycastHit>& cast, physics::RaycastHit* onTarget) const;

    // tactics
    /// Runs the tactical part of one attack step: Hold when it moved the soldier (or held him in
    /// cover) and the plain chase and search must be skipped this step.
    enum class TacticMove { Fight, Hold, GiveUp };
    TacticMove TacticalStep(float distance);
    /// The search of the last known point once the player is out of sight.
    TacticMove TacticalSearch();
    void ResetTactics();
    void ReportTactic(const std::string& line);
    void AlertMates();
    bool FlinchHoldsAim() const;
    bool TakeQueries(int n);
    int EngagedSquadSize() const;
    bool EngagesPlayer() const;
    /// The wave that lists this soldier, or null.
    const kit::SpawnTrigger* Wave() const;
    mutable engine::Ref<kit::SpawnTrigger> waveCache;
    mutable bool waveKnown = false;
    bool IsMate(const AI& other) const;
    engine::Co CoverSearch();
    engine::Co FlankSearch();
    engine::Co LookAround();
    void EndSearch();
    void OnDamaged(const kit::DamageInfo& info) override;
    void DrawTactics();
    engine::Coroutine coverCo;
    engine::Coroutine flankCo;
    engine::Coroutine lookCo;
    bool alertSent = false;
    bool flankTried = false;
    float tacticSince = 0.0f;
    int shotsAtPeek = 0;
    float searchGiveUp = 0.0f;
    math::Vector3 coverFailedAt{0.0f};
    bool coverReported = false;
    bool heardNoted = false;
    kit::FrameBudget ownQueries;

    // target classification
    bool TargetIsPlayerBody() const;
    bool TargetIsLeanPoint() const;
    bool TargetIsLiveNpc() const;
    math::Vector3 TargetAimPoint() const;

    // animation helpers
    void CrossFadeClip(const anim::AnimationClip* clip, float fade);
    void SetAnimatorBool(const char* name, bool value);
    void Say(const audio::AudioClip* clip);

    /// The top-level decision routine (guard, patrol, or a hunter's attack), the turn, footstep and
    /// model-yaw routines: kept so that activation knows which of them survive and SpawnNPC never
    /// starts a second footstep or yaw routine.
    engine::Coroutine decisionCo;
    engine::Coroutine rotateCo;
    engine::Coroutine footstepCo;
    engine::Coroutine yawCo;
    bool badRouteReported = false;
};

}  // namespace npc
