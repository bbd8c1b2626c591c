// Set-up, spawning and locomotion of the NPC brain: activation, first start, SpawnNPC, TravelToPoint,
// SetSpeed, the turn, footstep and model-yaw routines, and the registration for scene data.
#include "npc/AI.h"

#include <cmath>
#include <string>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "player/CameraControl.h"

namespace npc {

namespace {

/// True when `go` and every object above it up to `root` has its own active flag set. During the
/// NPC's activation its children are not reported active in the hierarchy yet.
bool ActiveWithin(const engine::GameObject& go, const engine::GameObject& root) {
    // Climbs the parents and stops at the first object that is switched off. The root's own flag
    // is tested before the match ends the walk, so a switched-off root gives false. Running out of
    // parents without meeting `root` gives true.
    for (const engine::Transform* t = &go.transform(); t; t = t->Parent()) {
        if (!t->gameObject().ActiveSelf()) return false;
        if (&t->gameObject() == &root) return true;
    }
    return true;
}

/// A positional emitter for the NPC's footsteps or voice.
audio::AudioSource* AddEmitter(engine::GameObject& go, float volume) {
    auto* s = go.AddComponent<audio::AudioSource>();
    // Nothing plays until a routine asks for it. The sound is fully positional, fades linearly up
    // to a distance of 10, keeps its pitch however fast the NPC passes, and skips effects and
    // reverb zones.
    s->playOnAwake = false;
    s->spatialBlend = 1.0f;
    s->volume = volume;
    s->pitch = 1.0f;
    s->dopplerLevel = 0.0f;
    s->bypassEffects = true;
    s->bypassListenerEffects = true;
    s->bypassReverbZones = true;
    s->maxDistance = 10.0f;
    s->rolloffMode = audio::RolloffMode::Linear;
    return s;
}

}  // namespace

// ---------------------------------------------------------------- activation and first start

void AI::OnEnable() {
    // Runs on every activation, so it looks up all component references again. The order matters:
    // SetUpAnimation needs objectWithAnims, the idle pose needs the animation component, and
    // SpawnNPC needs the agent and the player, so it comes last.
    myTransform = &gameObject();
    upVec = math::kUp;
    startPosition = transform().Position();
    timeout = 0.0f;
    // An absolute time 16 seconds before zero, so a clock that has only just started does not make
    // an attack look recent.
    attackedTime = -16.0f;
    // A 3-second clip gives -6, a start time from which the clip would have ended before the clock
    // reached 0. Without a clip the old value stays.
    if (jokeFx) jokePlaying = -2.0f * jokeFx->Length();
    collisionState = false;

    footstepsFx = AddEmitter(gameObject(), footStepVol);
    vocalFx = AddEmitter(gameObject(), vocalVol);

    searchMask = kSearchMask;
    // An NPC without a separate model animates its own object. SpawnNPC compares the two to decide
    // whether there is a model to yaw.
    if (!objectWithAnims) objectWithAnims = &gameObject();
    SetUpAnimation();
    ReadPlayer();

    NpcGunComponent = GetComponent<kit::NpcGun>();
    HealthComponent = GetComponent<kit::NpcHealth>();

    agent = GetComponent<nav::NavMeshAgent>();
    if (nav::NavMeshAgent* a = agent.Get()) {
        a->speed = runSpeed;
        a->acceleration = 60.0f;
    } else {
        world().log.Error("AI on " + gameObject().Path() +
                          ": no NavMeshAgent on the NPC object; it cannot move");
    }

    CollectColliders();
    // Copied before SpawnNPC below, which sets attackRange itself to 2048 for an NPC that hunts
    // the player.
    attackRangeAmt = attackRange;

    // A shot or turn routine dropped with the object (deactivated mid-shot) would otherwise leave its
    // flag set for good, and the NPC would never move, turn or fire again.
    if (decisionCo.IsFinished()) attackFinished = true;
    if (rotateCo.IsFinished()) turning = false;

    if (useAnimator) {
        SetAnimatorBool("Idle", true);
        SetAnimatorBool("Walk", false);
        SetAnimatorBool("Run", false);
    } else {
        CrossFadeClip(idleAnim, 0.3f);
    }

    // While `spawned` is false the NPC starts over: its routines are stopped, and the flags they
    // might have left behind are reset by hand. attackFinished has to be true before SpawnNPC,
    // because TravelToPoint ignores orders while a shot is under way.
    if (!spawned) {
        StopAllCoroutines();
        attackFinished = true;
        turning = false;
        SpawnNPC();
    }
}

void AI::Start() {
    // Joins the roster first and draws the spawn chance afterwards, so an NPC that loses the draw
    // has to be taken off the roster again. OnEnable has already started its routines by then,
    // which is why they are stopped too.
    engine::GameObject* manager = world().Find(kit::NpcRoster::kObjectName);
    NPCMgrObj = manager;
    RosterComponent = manager ? manager->GetComponent<kit::NpcRoster>() : nullptr;
    if (kit::NpcRoster* roster = RosterComponent.Get()) roster->Register(this);

    const float r = world().random.Value();
    // With a chance of 0.3, a draw of 0.2 keeps the NPC and a draw of 0.7 removes it. A draw equal
    // to the chance keeps it, so a chance of 1 keeps it for any draw up to 1.
    if (r > randomSpawnChance) {
        if (kit::NpcRoster* roster = RosterComponent.Get()) roster->Unregister(this);
        StopAllCoroutines();
        // The mission counts a wave as cleared when as many of its NPCs have died as it lists: a wave
        // NPC that never shows up counts as gone. Its first start comes when its wave is shown (the
        // trigger hides it before), so it counts for its own wave.
        engine::Ref<AI> self(this);
        // The broadcast may run code that destroys this object, so the reference is made before it
        // and tested after it.
        if (kit::SpawnTrigger::WaveOf(world(), gameObject())) BroadcastDeathMsg();
        if (self) world().Destroy(&gameObject());
    }
}

void AI::ReadPlayer() {
    // The cast is unchecked, so playerCamera must hold a CameraControl or null. A missing or
    // inactive camera is replaced by the world's main one.
    auto* cam = static_cast<player::CameraControl*>(playerCamera.Get());
    if (!cam || !cam->IsActiveAndEnabled()) {
        cam = player::CameraControl::Main(world());
        playerCamera = cam;
    }
    engine::GameObject* p = cam ? cam->playerObj.Get() : nullptr;
    // The player links are overwritten before the null test below, so losing the player leaves
    // null references and not stale ones.
    playerObj = p;
    playerTransform = p;
    ArsenalComponent = nullptr;
    MoverComponent = nullptr;
    if (!p) return;
    // The camera takes the weapon root from the player character when it wakes; an NPC woken before
    // the camera asks the character itself.
    engine::GameObject* weapons = cam->weaponObj.Get();
    if (!weapons)
        if (auto* character = p->GetComponent<kit::PlayerCharacter>()) weapons = character->weaponObj.Get();
    // Looks under the weapon root first and then under the whole player. Passing true includes
    // inactive objects, so an arsenal that is switched off at this moment is found as well.
    kit::PlayerArsenal* arsenal =
        weapons ? weapons->GetComponentInChildren<kit::PlayerArsenal>(true) : nullptr;
    if (!arsenal) arsenal = p->GetComponentInChildren<kit::PlayerArsenal>(true);
    ArsenalComponent = arsenal;
    MoverComponent = p->GetComponent<kit::PlayerMover>();
}

void AI::SetUpAnimation() {
    engine::GameObject* model = objectWithAnims.Get();
    // Both references are cleared first and at most one is set again, the Animator with
    // useAnimator and the Animation without it. CrossFadeClip and SetAnimatorBool test their own
    // reference, so calls meant for the unused system do nothing.
    AnimationComponent = nullptr;
    AnimatorComponent = nullptr;
    if (!model) return;
    const std::string where = "AI on " + gameObject().Path() + ": ";
    if (useAnimator) {
        AnimatorComponent = model->GetComponent<anim::Animator>();
        if (!AnimatorComponent)
            world().log.Error(where + "useAnimator is set but " + model->Path() + " has no Animator");
        return;
    }
    anim::Animation* animation = model->GetComponent<anim::Animation>();
    AnimationComponent = animation;
    if (!animation) {
        world().log.Error(where + model->Path() + " has no Animation (set objectWithAnims or useAnimator)");
        return;
    }
    animation->wrapMode = anim::WrapMode::Loop;
    struct Setting {
        const char* field;
        const anim::AnimationClip* clip;
    };
    const Setting settings[] = {
        {"shootAnim", shootAnim}, {"idleAnim", idleAnim}, {"walkAnim", walkAnim}, {"runAnim", runAnim}};
    // A clip left unset is allowed and passed over in silence. A clip the Animation does not hold
    // is reported under its field name, and the remaining clips are still set up.
    for (const Setting& s : settings) {
        if (!s.clip) continue;
        anim::AnimationState* state = animation->GetState(s.clip->Name());
        if (!state) {
            world().log.Error(where + s.field + " \"" + s.clip->Name() +
                              "\" is not a clip of the Animation on " + model->Path());
            continue;
        }
        // The shot plays once and keeps its layer, while idle, walk and run move to layer -1
        // beneath it, so a shot shows over the movement clip. Clips are compared by pointer: one
        // shared with shootAnim is set up as the shot, and if walkAnim and runAnim are the same
        // clip, runAnimSpeed is assigned last and wins.
        if (s.clip == shootAnim) {
            state->wrapMode = anim::WrapMode::Once;
            state->speed = shootAnimSpeed;
        } else {
            state->layer = -1;
            if (s.clip == walkAnim) state->speed = walkAnimSpeed;
            if (s.clip == runAnim) state->speed = runAnimSpeed;
        }
    }
    // Ends whatever was already playing, so the idle cross-fade in OnEnable starts from rest.
    animation->Stop();
}

void AI::CollectColliders() {
    // Rebuilt from nothing, so a repeated activation adds no duplicates. The search takes in
    // inactive children too, and ActiveWithin then drops those switched off by their own flag or
    // by a parent's.
    colliders.clear();
    for (physics::Collider* c : GetComponentsInChildren<physics::Collider>(true))
        if (ActiveWithin(c->gameObject(), gameObject())) colliders.emplace_back(c);
}

// ---------------------------------------------------------------- spawning

void AI::SpawnNPC() {
    // Chooses how the NPC begins: guarding its post, patrolling a route or hunting the player.
    // Each choice sends the agent on its way and keeps the matching routine in decisionCo, which
    // OnEnable later tests. An agent that is missing or off the navigation mesh starts nothing at
    // all.
    nav::NavMeshAgent* a = agent.Get();
    if (!a || !a->IsOnNavMesh()) {
        world().log.Line(kNoNavMeshMessage);
        return;
    }
    spawnTime = world().time.Now();
    // Both routines loop on, so the IsFinished tests keep a later call from starting a second
    // copy. The yaw routine needs a separate model: it writes that object's local rotation, and on
    // the NPC's own object it would fight with RotateTowards.
    if (footstepCo.IsFinished()) footstepCo = StartCoroutine(PlayFootSteps());
    if (objectWithAnims.Get() != &gameObject() && yawCo.IsFinished())
        yawCo = StartCoroutine(UpdateModelYaw());

    if (!huntPlayer) {
        kit::WaypointRoute* route = waypointRoute.Get();
        engine::GameObject* first = nullptr;
        if (route) {
            // firstWaypoint counts from 1. On a route of 4, the value 1 reads index 0 and 4 reads
            // index 3, while 0 and 5 are reported and leave `first` null.
            if (firstWaypoint >= 1 && firstWaypoint <= route->Count())
                first = route->At(firstWaypoint - 1);
            else
                ReportBadFirstWaypoint(route->Count());
        }
        // Guarding is also the fallback for a missing route, a number out of range or an empty
        // waypoint entry. standWatch wins even over a usable route.
        if (standWatch || !route || !first) {
            TravelToPoint(startPosition);
            decisionCo = StartCoroutine(StandWatch());
            return;
        }
        curWayPoint = first;
        // Set before TravelToPoint, which copies speedAmt to the agent and picks the animation
        // from it.
        speedAmt = runSpeed;
        startPosition = first->transform().Position();
        TravelToPoint(startPosition);
        decisionCo = StartCoroutine(Patrol());
        return;
    }

    // Read again, because the player or the camera may have changed since the activation.
    ReadPlayer();
    factionNum = 2;
    target = PlayerBody();
    targetEyeHeight = PlayerChestHeight();
    // The remembered sight point lies along the body's own up axis, so it follows a body that
    // leans.
    if (engine::GameObject* t = target.Get())
        lastVisibleTargetPosition = t->transform().Position() + t->transform().Up() * targetEyeHeight;
    attackRange = 2048.0f;
    decisionCo = StartCoroutine(AttackTarget());
    speedAmt = runSpeed;
    if (engine::GameObject* body = PlayerBody()) TravelToPoint(body->transform().Position());
}

void AI::ReportBadFirstWaypoint(int count) {
    // SpawnNPC can run again on a later activation; the flag keeps the log to one report per NPC.
    if (badRouteReported) return;
    badRouteReported = true;
    world().log.Error("AI on " + gameObject().Path() + ": firstWaypoint " + std::to_string(firstWaypoint) +
                      " is outside the route's waypoints 1 to " + std::to_string(count) +
                      "; the NPC guards its post instead");
}

// ---------------------------------------------------------------- locomotion

void AI::TravelToPoint(math::Vector3 position) {
    // An order given during a shot is dropped, not queued, so the caller has to give it again. The
    // destination is set before SetSpeed, because SetSpeed shows walking or running only when the
    // agent has a path. Off the mesh the destination is skipped, but the agent is still released
    // and given its speed.
    if (!attackFinished) return;
    nav::NavMeshAgent* a = agent.Get();
    if (!a) return;
    if (a->IsOnNavMesh()) a->SetDestination(position);
    a->SetStopped(false);
    a->speed = speedAmt;
    SetSpeed(speedAmt);
}

void AI::SetSpeed(float speed) {
    // Picks the animation and the footstep interval; the agent's own speed is left to the caller.
    // With a walkSpeed of 1, a speed of 4 runs, exactly 1 walks and 0 idles, and without a path
    // any speed idles. A stepInterval of -1 marks standing still, which PlayFootSteps and
    // UpdateModelYaw both read.
    const nav::NavMeshAgent* a = agent.Get();
    const bool hasPath = a && a->HasPath();
    const float now = world().time.Now();
    if (useAnimator) {
        if (speed > walkSpeed && hasPath) {
            SetAnimatorBool("Attacking", false);
            SetAnimatorBool("Run", true);
            SetAnimatorBool("Walk", false);
            SetAnimatorBool("Idle", false);
            SetAnimatorBool("Attacking", false);
            stepInterval = runStepTime;
        } else if (speed > 0.0f && hasPath) {
            SetAnimatorBool("Attacking", false);
            SetAnimatorBool("Walk", true);
            SetAnimatorBool("Idle", false);
            SetAnimatorBool("Run", false);
            SetAnimatorBool("Attacking", false);
            stepInterval = walkStepTime;
        } else {
            // Idle waits until the shot is finished and attackTime has passed, so that stopping to
            // fire does not cut the attack pose short. Until then the Attacking flag is left as it
            // is.
            if (attackFinished && attackTime < now) {
                SetAnimatorBool("Idle", true);
                SetAnimatorBool("Attacking", false);
            } else {
                SetAnimatorBool("Idle", false);
            }
            SetAnimatorBool("Walk", false);
            SetAnimatorBool("Run", false);
            stepInterval = -1.0f;
        }
        return;
    }
    // No attack test is needed here, as SetUpAnimation puts these clips on a layer beneath the
    // shot.
    if (speed > walkSpeed && hasPath) {
        CrossFadeClip(runAnim, 0.3f);
        stepInterval = runStepTime;
    } else if (speed > 0.0f && hasPath) {
        CrossFadeClip(walkAnim, 0.3f);
        stepInterval = walkStepTime;
    } else {
        CrossFadeClip(idleAnim, 0.3f);
        stepInterval = -1.0f;
    }
}

engine::Co AI::RotateTowards(math::Vector3 position, float rotationSpeed, float turnTimer, bool attacking) {
    // Halts the agent and turns the NPC on the spot. The turn runs for turnTimer seconds and does
    // not end early once the NPC faces its goal; only cancelRotate or a missing heading cuts it
    // short. The agent stays stopped afterwards, until TravelToPoint releases it.
    const float turnStart = world().time.Now();
    SetSpeed(0.0f);
    if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
    while (world().time.Now() < turnStart + turnTimer && !cancelRotate) {
        turning = true;
        engine::GameObject* t = target.Get();
        if (pursueTarget) {
            if (engine::GameObject* lean = LeanPoint()) position = lean->transform().Position();
        } else if (t && attacking && (TargetIsPlayerBody() || TargetIsLiveNpc())) {
            // An attacker follows a living target anew each frame, so the turn keeps up with one
            // that moves.
            lastVisibleTargetPosition = t->transform().Position() + t->transform().Up() * targetEyeHeight;
        } else {
            // The heading below is taken from lastVisibleTargetPosition, so a turn to a fixed
            // point has to store that point there.
            lastVisibleTargetPosition = position;
        }
        math::Vector3 direction = lastVisibleTargetPosition - transform().Position();
        // Height is dropped so that a target on a stair or a roof does not tip the NPC over.
        direction.y = 0.0f;
        // Only a point straight above or below gives no heading to turn to.
        if (direction.x == 0.0f && direction.z == 0.0f) break;
        // The third argument is the share of the remaining angle covered in this frame. With a
        // rotationSpeed of 5 and a frame of 0.02 seconds it is 0.1, so 90 degrees shrink to 81 and
        // then to about 73: quick at first, slower near the goal.
        const math::Quaternion turned = math::Slerp(transform().Rotation(), math::LookRotation(direction),
                                                    rotationSpeed * world().time.DeltaTime());
        // Only the yaw is kept, which also clears any pitch or roll the object had.
        transform().SetEulerAngles({0.0f, math::EulerAngles(turned).y, 0.0f});
        co_await engine::NextFrame();
    }
    // The request is used up here, so a cancel does not carry over into the next turn.
    cancelRotate = false;
    turning = false;
}

engine::Co AI::PlayFootSteps() {
    for (;;) {
        audio::AudioSource* fx = footstepsFx.Get();
        // A stepInterval of -1 silences the steps without ending the routine, so they return when
        // SetSpeed next shows walking or running.
        if (!footSteps.empty() && stepInterval > 0.0f && fx) {
            fx->pitch = 1.0f;
            fx->volume = footStepVol;
            // With three clips the index is 0, 1 or 2. The test for an empty list above has to
            // come first, since there would be nothing to pick.
            const audio::AudioClip* step =
                footSteps[std::size_t(world().random.Below(int(footSteps.size())))];
            fx->clip = step;
            fx->PlayOneShot(step);
        }
        // The interval is read again for each wait, so a change from walking to running alters the
        // pace only after the current wait.
        co_await engine::WaitSeconds(stepInterval);
    }
}

engine::Co AI::UpdateModelYaw() {
    for (;;) {
        engine::GameObject* model = objectWithAnims.Get();
        // A model that has been destroyed ends the routine, and SpawnNPC may then start a new one.
        if (!model) co_return;
        const float goal = stepInterval > 0.0f ? movingYaw : idleYaw;
        // Moves at 180 degrees per second, so going from 0 to a movingYaw of 45 takes a quarter of
        // a second instead of snapping.
        yawAmt = math::MoveTowards(yawAmt, goal, 180.0f * world().time.DeltaTime());
        model->transform().SetLocalRotation(math::Euler(0.0f, yawAmt, 0.0f));
        co_await engine::NextFrame();
    }
}

void AI::CrossFadeClip(const anim::AnimationClip* clip, float fade) {
    anim::Animation* animation = AnimationComponent.Get();
    // SetUpAnimation has already reported a clip the Animation lacks, so here it is passed over in
    // silence and the current clip plays on.
    if (!animation || !clip || !animation->GetState(clip->Name())) return;
    animation->CrossFade(clip->Name(), fade);
}

void AI::SetAnimatorBool(const char* name, bool value) {
    if (anim::Animator* animator = AnimatorComponent.Get()) animator->SetBool(name, value);
}

// ---------------------------------------------------------------- the player

engine::GameObject* AI::LeanPoint() const {
    const kit::PlayerMover* mover = MoverComponent.Get();
    return mover ? mover->leanObj.Get() : nullptr;
}

physics::CapsuleCollider* AI::PlayerCapsule() const {
    // The mover's own capsule comes first; one on the player object serves when there is no mover
    // or it names none.
    if (const kit::PlayerMover* mover = MoverComponent.Get())
        if (physics::CapsuleCollider* c = mover->capsule.Get()) return c;
    const engine::GameObject* p = playerObj.Get();
    return p ? p->GetComponent<physics::CapsuleCollider>() : nullptr;
}

float AI::PlayerChestHeight() const {
    const engine::GameObject* body = PlayerBody();
    // The offset from the body's position to the point to aim at: a bodyHeight of 2 gives 0.5.
    // Without a body it is 0.
    return body ? kit::ReadPlayerStance(*body).bodyHeight * 0.25f : 0.0f;
}

AI* AI::TargetAI() const {
    // Gives null both when there is no target brain and when the brain is of another type, so
    // callers need a single test.
    return dynamic_cast<AI*>(TargetAIComponent.Get());
}

// ---------------------------------------------------------------- death and drawing

void AI::OnDeath() {
    // Setting stepInterval to -1 quiets the footsteps and sends the model's yaw back to idleYaw.
    // Only an Animation is stopped here; an Animator keeps its state.
    if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
    stepInterval = -1.0f;
    if (anim::Animation* animation = AnimationComponent.Get()) animation->Stop();
}

void AI::LateUpdate() {
    // Drawn late in the frame, so the gizmos show where this frame's updates have left the NPC.
    if (drawDebugGizmos && world().debugDraw.IsEnabled()) OnDrawGizmos();
}

// ---------------------------------------------------------------- registration

namespace {

/// Adds a scene-data field whose value must pass `check` (which returns why it does not, or "").
template <class F>
void CheckedField(engine::TypeInfo& info, const std::string& name, F AI::*member, std::string (*check)(F)) {
    // The value is decoded into a local and checked before it is assigned, so a rejected one
    // leaves the member at its default and makes the load report the reason. The setter outlives
    // this call, hence the captures by value.
    engine::FieldInfo field;
    field.name = name;
    field.set = [member, check](engine::Object& object, const nlohmann::json& value,
                                engine::LoadContext& ctx) {
        AI* self = dynamic_cast<AI*>(&object);
        if (!self) return ctx.Fail("internal: wrong object for this field");
        F decoded{};
        if (!engine::FieldCodec<F>::Decode(value, decoded, ctx)) return false;
        const std::string problem = check(decoded);
        if (!problem.empty()) return ctx.Fail(problem);
        self->*member = decoded;
        return true;
    };
    info.fields.push_back(std::move(field));
}

// Negative values pass, which the yaw angles and the animation speeds use it for.
std::string Finite(float v) {
    return std::isfinite(v) ? "" : "must be a finite number";
}
std::string NotNegative(float v) {
    // The isfinite test also turns away infinity, which the comparison with 0 alone would let
    // through.
    return std::isfinite(v) && v >= 0.0f ? "" : "must be a number of at least 0, got " + std::to_string(v);
}
// Also used for volumes and for coverHealth, which share the range: 0 and 1 pass, 1.5 is refused
// with its value in the message.
std::string Chance(float v) {
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f
               ? ""
               : "must be a chance from 0 to 1, got " + std::to_string(v);
}
// CheckedField calls its check without a null test, so a field with no limits still needs a
// function that accepts everything.
std::string AnyInt(int) {
    return "";
}

}  // namespace

void AI::Register(engine::TypeRegistry& types) {
    // Keeps a repeated call from adding the type and its fields a second time.
    if (types.Find("AI")) return;
    auto owned = std::make_unique<engine::TypeInfo>();
    owned->name = "AI";
    owned->type = std::type_index(typeid(AI));
    owned->kind = engine::TypeInfo::Kind::Component;
    owned->addTo = [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<AI>(); };
    owned->isInstance = [](const engine::Object& o) { return dynamic_cast<const AI*>(&o) != nullptr; };
    // Ownership passes to the registry here and `owned` is empty afterwards, so all later steps go
    // through `info`.
    engine::TypeInfo& info = types.Add(std::move(owned));

    // Base brings in what kit::NpcBrain registers, so that type has to be registered as well. The
    // fields listed here take whatever decodes to their type; numbers with limits go through
    // CheckedField below.
    engine::TypeBuilder<AI>(types, info)
        .Base<kit::NpcBrain>()
        .Field("useAnimator", &AI::useAnimator)
        .Field("objectWithAnims", &AI::objectWithAnims)
        .Field("shootAnim", &AI::shootAnim)
        .Field("idleAnim", &AI::idleAnim)
        .Field("walkAnim", &AI::walkAnim)
        .Field("runAnim", &AI::runAnim)
        .Field("patrolOnce", &AI::patrolOnce)
        .Field("stayFx1", &AI::stayFx1)
        .Field("stayFx2", &AI::stayFx2)
        .Field("followFx1", &AI::followFx1)
        .Field("followFx2", &AI::followFx2)
        .Field("jokeFx", &AI::jokeFx)
        .Field("jokeFx2", &AI::jokeFx2)
        .Field("tauntSnds", &AI::tauntSnds)
        .Field("cancelAttackTaunt", &AI::cancelAttackTaunt)
        .Field("alertSnds", &AI::alertSnds)
        .Field("footSteps", &AI::footSteps)
        .Field("drawDebugGizmos", &AI::drawDebugGizmos)
        .Field("tactics", &AI::tactics)
        .Field("alertMatesSnds", &AI::alertMatesSnds);

    // From here on, a number outside its limits fails while the scene loads and not later in play.
    // A randomSpawnChance of 1.2, for one, is refused, so Start can compare it with a draw
    // directly.
    CheckedField<float>(info, "randomSpawnChance", &AI::randomSpawnChance, Chance);
    CheckedField<float>(info, "runSpeed", &AI::runSpeed, NotNegative);
    CheckedField<float>(info, "walkSpeed", &AI::walkSpeed, NotNegative);
    CheckedField<float>(info, "walkAnimSpeed", &AI::walkAnimSpeed, Finite);
    CheckedField<float>(info, "runAnimSpeed", &AI::runAnimSpeed, Finite);
    CheckedField<float>(info, "idleYaw", &AI::idleYaw, Finite);
    CheckedField<float>(info, "movingYaw", &AI::movingYaw, Finite);
    CheckedField<float>(info, "pickNextDestDist", &AI::pickNextDestDist, NotNegative);
    CheckedField<int>(info, "jokeActivate", &AI::jokeActivate, AnyInt);
    CheckedField<float>(info, "tauntDelay", &AI::tauntDelay, NotNegative);
    CheckedField<float>(info, "tauntChance", &AI::tauntChance, Chance);
    CheckedField<float>(info, "tauntVol", &AI::tauntVol, Chance);
    CheckedField<float>(info, "alertVol", &AI::alertVol, Chance);
    CheckedField<float>(info, "footStepVol", &AI::footStepVol, Chance);
    CheckedField<float>(info, "walkStepTime", &AI::walkStepTime, NotNegative);
    CheckedField<float>(info, "runStepTime", &AI::runStepTime, NotNegative);
    CheckedField<float>(info, "shootRange", &AI::shootRange, NotNegative);
    CheckedField<float>(info, "attackRange", &AI::attackRange, NotNegative);
    CheckedField<float>(info, "listenRange", &AI::listenRange, NotNegative);
    CheckedField<float>(info, "shotDuration", &AI::shotDuration, NotNegative);
    CheckedField<float>(info, "shootAnimSpeed", &AI::shootAnimSpeed, Finite);
    CheckedField<float>(info, "delayShootTime", &AI::delayShootTime, NotNegative);
    CheckedField<float>(info, "randShotDelay", &AI::randShotDelay, NotNegative);
    CheckedField<float>(info, "coverHealth", &AI::coverHealth, Chance);
    CheckedField<float>(info, "coverRadius", &AI::coverRadius, NotNegative);
    CheckedField<float>(info, "alertRadius", &AI::alertRadius, NotNegative);
    CheckedField<float>(info, "searchLookTime", &AI::searchLookTime, NotNegative);
    CheckedField<float>(info, "flinchTime", &AI::flinchTime, NotNegative);
    CheckedField<float>(info, "coverPeekDelay", &AI::coverPeekDelay, NotNegative);
}

}  // namespace npc
