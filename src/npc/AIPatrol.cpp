// Patrol and guard duty: the two decision routines of a non-hunter and the step parts they share.
#include <string>

#include "npc/AI.h"
#include "platform/anim/Animation.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace npc {

namespace {
/// Seconds between the steps of the decision routines.
constexpr double kStepSeconds = 0.3;
}  // namespace

// ---------------------------------------------------------------- shared step parts

void AI::UpdateRange() {
    // The range is six times larger until six seconds after attackedTime. With attackRange 20 and
    // attackedTime 10 it is 120 before time 16 and 20 from then on.
    attackRangeAmt = attackedTime + 6.0f > world().time.Now() ? attackRange * 6.0f : attackRange;
}

// Lets the NPC's colliders pass through the player's capsule. The routines call it at each step
// because the player or his capsule may not be ready yet; collisionState is set once the pairs are
// done, and later calls return at once.
void AI::SetUpCollisions() {
    const engine::GameObject* player = playerObj.Get();
    physics::CapsuleCollider* capsule = PlayerCapsule();
    if (!player || !player->IsActiveInHierarchy() || collisionState || !capsule) return;
    physics::Physics& ph = physics::Physics::Of(world());
    for (const auto& ref : colliders)
        if (physics::Collider* c = ref.Get(); c && c != capsule) ph.IgnoreCollision(*c, *capsule);
    collisionState = true;
}

// Reads the flags CanSeeTarget has just set, so call it afterwards. Hearing is enough without
// sight, while an alert counts only with tactics on and a target present.
bool AI::WantsToEngage() const {
    return (target && targetVisible) || heardPlayer || heardTarget || (tactics && alerted && target);
}

// The roster receives this NPC's own sight test as a callback, so range, blindness behind and
// blocking apply to candidates too. Without a roster nothing happens.
void AI::LookForTarget() {
    if (kit::NpcRoster* roster = RosterComponent.Get())
        roster->FindClosestTarget(
            gameObject(), *this, transform().Position(), attackRangeAmt, factionNum,
            [this](engine::GameObject& candidate, float aimHeight) { return CanSee(candidate, aimHeight); });
}

void AI::StandStill() {
    speedAmt = 0.0f;
    if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
    SetSpeed(0.0f);
    if (useAnimator) {
        // Idle waits until the attack has finished and attackTime has passed, so standing still
        // does not cut into an attack. Walk and Run are cleared either way.
        if (attackFinished && attackTime < world().time.Now()) SetAnimatorBool("Idle", true);
        SetAnimatorBool("Walk", false);
        SetAnimatorBool("Run", false);
    } else {
        CrossFadeClip(idleAnim, 0.3f);
    }
}

void AI::FollowThePlayer() {
    const engine::GameObject* body = PlayerBody();
    if (!body) {
        StandStill();
        return;
    }
    const float now = world().time.Now();
    const math::Vector3 playerPosition = body->transform().Position();
    const float dp = glm::distance(transform().Position(), playerPosition);
    // Three bands keep the follower near. With pickNextDestDist at 3 he runs beyond 6, walks
    // between 3 and 6, and stands at 3 or less.
    if (dp > pickNextDestDist) {
        if (dp > 2.0f * pickNextDestDist) {
            speedAmt = runSpeed;
            lastRunTime = now;
        } else if (now > lastRunTime + 2.0f) {
            // For two seconds after the last run the old speed is kept, so a follower hovering
            // around the outer limit does not flicker between running and walking.
            speedAmt = walkSpeed;
        }
        TravelToPoint(playerPosition);
    } else {
        StandStill();
    }
}

// Replaces the handle in decisionCo. Patrol returns right after calling this, so its loop does not
// go on beside the new one.
void AI::StartGuard() {
    decisionCo = StartCoroutine(StandWatch());
}

// ---------------------------------------------------------------- routines

engine::Co AI::Patrol() {
    // Each pass settles the waypoint first, then looks, then either attacks or moves. Every exit
    // hands over to SpawnNPC or StartGuard before returning.
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        engine::GameObject* waypoint = curWayPoint.Get();
        kit::WaypointRoute* route = waypointRoute.Get();
        if (!waypoint || !route) {
            StartGuard();
            co_return;
        }
        const math::Vector3 wp = waypoint->transform().Position();
        const float wpDist = glm::distance(transform().Position(), wp);
        const int n = route->IndexOf(waypoint);
        if (n < 0) {
            world().log.Error("AI on " + gameObject().Path() + ": its waypoint " + waypoint->Path() +
                              " is not on its route " + route->gameObject().Path() +
                              "; the NPC guards its post");
            StartGuard();
            co_return;
        }

        bool patrolOver = false;
        // On a patrol made once, the last waypoint gets its own branch so that no next one is
        // picked while the NPC is still walking there.
        if (patrolOnce && n == route->Count() - 1) {
            patrolOver = wpDist < pickNextDestDist;
        } else if (wpDist < pickNextDestDist) {
            // A route with one waypoint must end here, since PickNextWaypoint would step to index
            // -1.
            if (route->Count() == 1) {
                patrolOver = true;
            } else {
                // `wp` still holds the waypoint just reached, so this pass may travel to it once
                // more; the new one takes effect on the next pass.
                curWayPoint = PickNextWaypoint(waypoint, n);
                // Spawned NPCs run to their first waypoint and walk from then on.
                if (spawned && glm::distance(transform().Position(), wp) < pickNextDestDist)
                    walkOnPatrol = true;
            }
        }
        if (patrolOver) {
            speedAmt = 0.0f;
            // The last waypoint becomes the post, because StandWatch returns to startPosition.
            startPosition = wp;
            StartGuard();
            co_return;
        }

        UpdateRange();
        SetUpCollisions();

        CanSeeTarget();
        if (WantsToEngage()) {
            co_await AttackTarget();
            co_await engine::WaitSeconds(kStepSeconds);
            // Skips the movement below, and the next pass looks again before deciding where to go.
            continue;
        }
        LookForTarget();

        // Movement waits until attackTime has passed.
        if (attackTime < world().time.Now()) {
            if (orderedMove && !followPlayer) {
                if (glm::distance(transform().Position(), startPosition) > pickNextDestDist) {
                    speedAmt = runSpeed;
                    TravelToPoint(startPosition);
                } else {
                    StandStill();
                    StartGuard();
                    co_return;
                }
            } else if (orderedMove == followPlayer) {
                speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
                TravelToPoint(wp);
            } else {
                FollowThePlayer();
            }
        }
        co_await engine::WaitSeconds(kStepSeconds);
    }
}

// Guards startPosition or trails the player, in a loop without an end of its own apart from the
// hunt. Unlike Patrol, it goes on to the movement part after an attack.
engine::Co AI::StandWatch() {
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        UpdateRange();
        SetUpCollisions();

        CanSeeTarget();
        if (WantsToEngage())
            co_await AttackTarget();
        else
            LookForTarget();

        // Read after the attack has been awaited, since the clock may have moved on meanwhile.
        const float now = world().time.Now();
        if (attackTime < now) {
            const math::Vector3 here = transform().Position();
            const engine::GameObject* body = PlayerBody();
            // An order outranks following: an ordered NPC runs back to startPosition, one without
            // an order walks.
            if ((!followPlayer || orderedMove) && glm::distance(here, startPosition) > pickNextDestDist) {
                speedAmt = orderedMove ? runSpeed : walkSpeed;
                TravelToPoint(startPosition);
            } else if (followPlayer && !orderedMove && body &&
                       glm::distance(here, body->transform().Position()) > pickNextDestDist) {
                FollowThePlayer();
            } else {
                StandStill();
            }
        }
        co_await engine::WaitSeconds(kStepSeconds);
    }
}

// Goes back and forth along the route. With four waypoints the indices run 0, 1, 2, 3, 2, 1, 0, 1.
// It needs at least two waypoints, which Patrol ensures, and countBackwards carries the direction
// between calls.
engine::GameObject* AI::PickNextWaypoint(engine::GameObject* /*currentWaypoint*/, int n) {
    const kit::WaypointRoute* route = waypointRoute.Get();
    if (!route) return nullptr;
    if (countBackwards) {
        if (n != 0) return route->At(n - 1);
        countBackwards = false;
        return route->At(1);
    }
    if (n < route->Count() - 1) return route->At(n + 1);
    countBackwards = true;
    return route->At(n - 1);
}

}  // namespace npc
