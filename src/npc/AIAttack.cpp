// Attack and shooting: the attack routine, the run towards the target, and the shot cycle.
#include "npc/AI.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcRoster.h"
#include "platform/nav/NavMeshAgent.h"

namespace npc {

namespace {
/// Seconds between the iterations of the attack routine.
constexpr double kStepSeconds = 0.3;
/// A target counts as in sight for this long after it was last seen or heard.
constexpr float kSearchSeconds = 6.0f;
}  // namespace

engine::Co AI::AttackTarget() {
    for (;;) {
        engine::World& w = world();

        // 1. Nothing is decided in the level's first second.
        if (w.time.TimeSinceLevelLoad() < 1.0f) co_await engine::WaitSeconds(1.0);

        // 2. The target vanished or died. A dead NPC's body is let go of as well: kept as the target
        // it would stop the NPC hearing the player, and no later sight test could tell it is dead.
        {
            const kit::NpcBrain* brain = TargetAIComponent.Get();
            const bool deadNpc = brain && !brain->IsEnabled() && !huntPlayer;
            if (!target || deadNpc) {
                timeout = 0.0f;
                heardPlayer = false;
                heardTarget = false;
                damaged = false;
                if (deadNpc && target.Get() == &brain->gameObject()) target = nullptr;
                TargetAIComponent = nullptr;
                if (tactics) ResetTactics();
                co_return;
            }
        }

        float now = w.time.Now();
        audio::AudioSource* voice = vocalFx.Get();

        // 3. A taunt, once the alert line was said (or there is none).
        if (lastTauntTime + tauntDelay < now && w.random.Value() < tauntChance &&
            (alertTaunt || alertSnds.empty()) && !tauntSnds.empty()) {
            if (voice) {
                voice->volume = tauntVol;
                voice->pitch = w.random.Range(0.94f, 1.0f);
                voice->spatialBlend = 1.0f;
                voice->PlayOneShot(tauntSnds[std::size_t(w.random.Below(int(tauntSnds.size())))]);
            }
            lastTauntTime = now;
        }

        // 4. The alert line, once per attack; flat, so the player hears it wherever he is.
        if (!alertTaunt && !alertSnds.empty()) {
            if (voice) {
                voice->volume = alertVol;
                voice->pitch = w.random.Range(0.94f, 1.0f);
                voice->spatialBlend = 0.0f;
                voice->PlayOneShot(alertSnds[std::size_t(w.random.Below(int(alertSnds.size())))]);
            }
            lastTauntTime = now;
            alertTaunt = true;
        }

        // 5. Origin to origin.
        float distance = glm::distance(transform().Position(), target->transform().Position());

        // 6. Pursuit.
        if (huntPlayer) {
            target = PlayerBody();
            speedAmt = runSpeed;
            if (engine::GameObject* t = target.Get()) TravelToPoint(t->transform().Position());
        } else {
            if (heardPlayer && (TargetIsPlayerBody() || TargetIsLeanPoint())) {
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (heardTarget) {
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (distance > attackRangeAmt) {
                speedAmt = walkSpeed;
                target = nullptr;
                if (tactics) ResetTactics();
                co_return;
            }
        }

        if (target) {
            // 7. Where to turn to and fire at.
            engine::GameObject* lean = LeanPoint();
            lastVisibleTargetPosition =
                pursueTarget && lean ? lean->transform().Position() : TargetAimPoint();

            // 8.
            CanSeeTarget();
            now = w.time.Now();

            // With tactics, cover, the flank and the search may move the soldier instead.
            const TacticMove move = tactics ? TacticalStep(distance) : TacticMove::Fight;

            if (move == TacticMove::Hold) {
                if (targetVisible) timeout = now + kSearchSeconds;
            } else if (targetVisible) {
                // 9. In sight: chase, or stop, turn and fire.
                timeout = now + kSearchSeconds;
                if (distance > shootRange) {
                    if (!huntPlayer) SearchTarget();
                } else {
                    if (!turning)
                        rotateCo =
                            StartCoroutine(RotateTowards(lastVisibleTargetPosition, 20.0f, 2.0f, true));
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    if (nav::NavMeshAgent* a = agent.Get()) a->speed = 0.0f;
                }
                speedAmt = runSpeed;

                const math::Vector3 forward = transform().Forward();
                math::Vector3 dir = lastVisibleTargetPosition - (transform().Position() + upVec * eyeHeight);
                dir.y = 0.0f;
                const float angle = math::Angle(dir, forward);
                if (distance < shootRange && angle < shootAngle) {
                    if (attackFinished && !FlinchHoldsAim()) {
                        co_await Shoot();
                    } else {
                        speedAmt = 0.0f;
                        SetSpeed(0.0f);
                        if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
                    }
                }
            } else if (!huntPlayer && attackFinished) {
                // 10. Out of sight: search until the memory runs out, then give up. With tactics the
                // search goes to where he last knew the player to be, and looks around there.
                const TacticMove search = tactics ? TacticalSearch() : TacticMove::Fight;
                if (search == TacticMove::Hold) {
                    // searching the last known point
                } else if (search != TacticMove::GiveUp && timeout > now) {
                    speedAmt = runSpeed;
                    SetSpeed(runSpeed);
                    SearchTarget();
                } else {
                    heardPlayer = false;
                    heardTarget = false;
                    alertTaunt = false;
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
                    target = nullptr;
                    if (tactics) ResetTactics();
                    co_return;
                }
            }
        }

        // 11.
        co_await engine::WaitSeconds(kStepSeconds);
    }
}

void AI::SearchTarget() {
    if (!attackFinished) return;
    if (!TargetIsPlayerBody() && !TargetIsLeanPoint() && !TargetIsLiveNpc()) {
        timeout = 0.0f;
        damaged = false;
        return;
    }
    if (huntPlayer) return;
    speedAmt = runSpeed;
    // With tactics he goes where he last saw or heard the player, not where the player is now.
    const bool onPlayer = TargetIsPlayerBody() || TargetIsLeanPoint();
    TravelToPoint(tactics && onPlayer && hasLastKnown ? lastKnownPosition : target->transform().Position());
}

engine::Co AI::Shoot() {
    // 1. Raise the weapon.
    attackFinished = false;
    if (useAnimator) {
        SetAnimatorBool("Idle", false);
        SetAnimatorBool("Walk", false);
        SetAnimatorBool("Run", false);
        SetAnimatorBool("Attacking", true);
    } else {
        CrossFadeClip(shootAnim, 0.3f);
    }
    speedAmt = 0.0f;
    SetSpeed(0.0f);
    if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
    // The difficulty scales the reaction (this wait), the aim and the harm done to the player.
    const kit::NpcRoster* roster = RosterComponent.Get();
    co_await engine::WaitSeconds(delayShootTime * (roster ? roster->reactionScale : 1.0f));

    // 2. Fire, then hold.
    if (kit::NpcGun* gun = NpcGunComponent.Get()) {
        if (const kit::NpcRoster* r = RosterComponent.Get()) {
            gun->spreadScale = r->inaccuracyScale;
            gun->playerDamageScale = r->playerDamageScale;
        }
        gun->Fire();
    }
    if (cancelAttackTaunt)
        if (audio::AudioSource* voice = vocalFx.Get()) voice->Stop();
    engine::World& w = world();
    attackTime = w.time.Now() + 2.0f;
    double hold = 0.0;
    if (useAnimator) {
        hold = delayShootTime + w.random.Range(shotDuration, shotDuration + 0.75f);
    } else {
        float clipLength = 0.0f;
        if (const anim::Animation* animation = AnimationComponent.Get(); animation && shootAnim)
            if (const anim::AnimationState* state = animation->GetState(shootAnim->Name()))
                clipLength = state->Length();
        hold = clipLength + delayShootTime + w.random.Range(shotDuration, shotDuration + randShotDelay);
    }
    co_await engine::WaitSeconds(hold);

    // 3. Recover.
    attackFinished = true;
    if (useAnimator) SetAnimatorBool("Attacking", false);
}

}  // namespace npc
