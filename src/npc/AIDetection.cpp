// Target detection: the sight test and the target classification the routines share.
#include <algorithm>
#include <cmath>
#include <limits>

#include "npc/AI.h"
#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerMover.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"

namespace npc {

namespace {
/// Radius of the navigation agent when the NPC has none (the agent's own default).
constexpr float kDefaultAgentRadius = 0.5f;
}  // namespace

// Compares by identity, and a null target gives false even when PlayerBody() is null too, so a
// missing player cannot pass for a match.
bool AI::TargetIsPlayerBody() const {
    const engine::GameObject* t = target.Get();
    return t && t == PlayerBody();
}

bool AI::TargetIsLeanPoint() const {
    const engine::GameObject* t = target.Get();
    return t && t == LeanPoint();
}

// Needs the target object and an enabled brain together. CanSeeTarget uses this to sort out
// targets that are neither the player's body nor his lean point.
bool AI::TargetIsLiveNpc() const {
    const kit::NpcBrain* brain = TargetAIComponent.Get();
    return target && brain && brain->IsEnabled();
}

// The offset runs along the target's own up axis, so the point tilts with it. A targetEyeHeight of
// 0, as set for the lean point, gives the object's position itself. With no target the last seen
// position stands in.
math::Vector3 AI::TargetAimPoint() const {
    const engine::GameObject* t = target.Get();
    if (!t) return lastVisibleTargetPosition;
    return t->transform().Position() + t->transform().Up() * targetEyeHeight;
}

// Collects the hits between the eye and `distance`, with a probe whose thickness depends on the
// kind of target. SightBlockedBy then reads the list in order, so it has to stay nearest first.
std::vector<physics::RaycastHit> AI::SightHits(SightCast cast, math::Vector3 eye, math::Vector3 direction,
                                               float distance) const {
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    // The empty list then reads as an open view in SightBlockedBy.
    if (!(distance > 0.0f) || !std::isfinite(distance)) return {};
    // Trigger volumes are not solid and block nothing.
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    const nav::NavMeshAgent* a = agent.Get();
    // The probe scales with the agent: at the default radius of 0.5 the body sphere is 0.175 and
    // the lean point sphere 0.05.
    const float agentRadius = a ? a->radius : kDefaultAgentRadius;
    physics::Physics& ph = physics::Physics::Of(world());
    switch (cast) {
        case SightCast::Body:
            return ph.SphereCastAll(eye, agentRadius * 0.35f, direction, distance, searchMask, settings);
        case SightCast::LeanPoint:
            return ph.SphereCastAll(eye, agentRadius * 0.1f, direction, distance, searchMask, settings);
        case SightCast::Thin:
            break;
    }
    return ph.RaycastAll(eye, direction, distance, searchMask, settings);
}

// True for an NPC that is calm in every respect tested here: not hunting, timeout run out, more
// than six seconds past attackedTime, player not heard and not sprinting. With attackedTime at 10
// it can hold only after 16. A missing mover counts as not sprinting. It says nothing about
// direction; the callers add the angle test.
bool AI::BlindToPlayerBehind() const {
    const kit::PlayerMover* mover = MoverComponent.Get();
    const float now = world().time.Now();
    return !huntPlayer && timeout < now && now > attackedTime + 6.0f && !heardPlayer &&
           !(mover && mover->sprint);
}

// Walks the hits until one decides: something foreign blocks, the target clears, and this NPC's
// own parts are passed over. `onTarget` is written only when the target is reached, and it points
// into `cast`, so the caller must copy the hit before that vector changes or dies.
bool AI::SightBlockedBy(const std::vector<physics::RaycastHit>& cast, const engine::GameObject& t,
                        bool targetIsBody, const physics::RaycastHit** onTarget) const {
    const engine::Transform& self = transform();
    const engine::Transform& targetTransform = t.transform();
    const kit::PlayerMover* mover = MoverComponent.Get();
    const physics::Collider* capsule = PlayerCapsule();
    const physics::Collider* leanCol = mover ? mover->leanCol.Get() : nullptr;
    for (const physics::RaycastHit& hit : cast) {
        const engine::GameObject* go = hit.gameObject.Get();
        // A hit whose object no longer exists decides nothing, so the walk goes on to the next
        // one.
        if (!go) continue;
        const bool ofTarget = go->transform().IsChildOf(targetTransform);
        const bool ofSelf = go->transform().IsChildOf(self);
        if (!ofTarget && !ofSelf) return true;
        // Foreign hits have already returned above, so this concerns colliders under the target or
        // this NPC. For faction 1, while the player has not attacked, his capsule or lean collider
        // still blocks the view of a target other than his body.
        if (!playerAttacked && factionNum == 1 && !targetIsBody) {
            const physics::Collider* c = hit.collider.Get();
            if (c && (c == capsule || c == leanCol)) return true;
        }
        if (ofTarget) {
            if (onTarget) *onTarget = &hit;
            return false;
        }
    }
    // Reaching neither a blocker nor the target counts as an open view. An empty cast therefore
    // means visible.
    return false;
}

bool AI::InLargeCrowd() const {
    const kit::NpcRoster* roster = RosterComponent.Get();
    return roster && roster->Registered() > kLargeCrowd;
}

// Same verdict rules as one full cast, but made in stretches that double in length, so a nearby
// wall ends the work early. With a first leg of L the stretches are 0 to L, L to 3L and 3L to 7L,
// the last cut at `distance`. `direction` must be a unit vector, or the start points would not
// match the distances.
bool AI::SightBlockedInLegs(SightCast kind, math::Vector3 eye, math::Vector3 direction, float distance,
                            const engine::GameObject& t, bool targetIsBody,
                            std::vector<physics::RaycastHit>& cast, physics::RaycastHit* onTarget) const {
    cast.clear();
    float from = 0.0f;
    float leg = kFirstSightLeg;
    while (from < distance) {
        const float to = std::min(distance, from + leg);
        std::vector<physics::RaycastHit> legHits =
            SightHits(kind, eye + direction * from, direction, to - from);
        // Each leg measures from its own start. Adding `from` makes the distances count from the
        // eye, as in a single cast.
        for (physics::RaycastHit& h : legHits) h.distance += from;
        const physics::RaycastHit* reached = nullptr;
        const bool blocked = SightBlockedBy(legHits, t, targetIsBody, &reached);
        // Copied here because `reached` points into legHits, which dies at the end of this pass.
        if (reached && onTarget) *onTarget = *reached;
        cast.insert(cast.end(), legHits.begin(), legHits.end());
        // A blocker or the target decides the view; past them the cast has nothing to add.
        if (blocked || reached) return blocked;
        from = to;
        leg *= 2.0f;
    }
    return false;
}

// Tests a possible target without touching the current one; LookForTarget passes it to the roster.
// Range, blindness behind and blocking follow the same limits as CanSeeTarget.
bool AI::CanSee(engine::GameObject& candidate, float aimHeight) const {
    if (!candidate.IsActiveInHierarchy()) return false;
    const bool isBody = &candidate == PlayerBody();
    const math::Vector3 eye = transform().Position() + upVec * eyeHeight;
    const math::Vector3 aim = candidate.transform().Position() + candidate.transform().Up() * aimHeight;
    const float distance = glm::distance(eye, aim);
    // Zero distance is refused before the division below. A candidate exactly at attackRangeAmt
    // still passes.
    if (!(distance > 0.0f) || distance > attackRangeAmt) return false;
    const math::Vector3 direction = (aim - eye) / distance;
    // The dot of two unit vectors falls below -0.45 beyond about 117 degrees from straight ahead,
    // so a player directly to the side is still noticed.
    if (isBody && BlindToPlayerBehind() && glm::dot(direction, transform().Forward()) < -0.45f) return false;
    const SightCast kind = isBody ? SightCast::Body : SightCast::Thin;
    if (InLargeCrowd()) {
        std::vector<physics::RaycastHit> cast;
        return !SightBlockedInLegs(kind, eye, direction, distance, candidate, isBody, cast, nullptr);
    }
    return !SightBlockedBy(SightHits(isBody ? SightCast::Body : SightCast::Thin, eye, direction, distance),
                           candidate, isBody, nullptr);
}

// Updates the sight state for the current target: targetVisible, sightBlocked, playerIsBehind,
// targetPos and the hits. It may also move the target between the player's body and his lean
// point. The decision routines call it right before WantsToEngage, which reads these results.
void AI::CanSeeTarget() {
    const float now = world().time.Now();

    // 1. A fresh NPC looks around for a second before it notices anything.
    if (now < spawnTime + 1.0f) return;

    // 2. A dead NPC (its brain switched off) or a hidden or destroyed object is no target.
    {
        const kit::NpcBrain* brain = TargetAIComponent.Get();
        const engine::GameObject* t = target.Get();
        if ((brain && !brain->IsEnabled()) || (t && !t->IsActiveInHierarchy())) {
            // Target and brain are cleared together, because the live NPC test reads them as a
            // pair.
            target = nullptr;
            TargetAIComponent = nullptr;
            targetVisible = false;
            heardTarget = false;
            return;
        }
    }

    engine::GameObject* body = PlayerBody();
    engine::GameObject* lean = LeanPoint();
    const kit::PlayerMover* mover = MoverComponent.Get();
    const math::Vector3 eye = transform().Position() + upVec * eyeHeight;

    // 3. The player: heard, hunted, or followed onto his lean point.
    if ((factionNum != 1 || playerAttacked) && body && PlayerCapsule()) {
        const float chestHeight = PlayerChestHeight();
        const math::Vector3 chest = body->transform().Position() + upVec * chestHeight;
        const float d = glm::distance(eye, chest);
        // Without a mover, minus infinity makes the 2.5 second wait after a drop count as over.
        const float dropTime = mover ? mover->dropTime : -std::numeric_limits<float>::infinity();

        const engine::GameObject* t = target.Get();
        // Listening is for an NPC with no target or already on the player, so gunfire does not
        // pull it off another NPC.
        if (!heardPlayer && !huntPlayer && now > dropTime + 2.5f && d < listenRange &&
            (!t || t == body || (lean && t == lean))) {
            kit::PlayerArsenal* arsenal = ArsenalComponent.Get();
            kit::GunComponent* gun = arsenal ? arsenal->CurrentGun() : nullptr;
            if (gun) {
                PlayerGunComponent = gun;
                if (gun->shootStartTime + 2.0f > now && !gun->silenced) {
                    // A target already on the lean point stays there; falling back to the body
                    // would undo the switch made below.
                    if (lean && t == lean) {
                        targetEyeHeight = 0.0f;
                        target = lean;
                        pursueTarget = true;
                    } else {
                        targetEyeHeight = chestHeight;
                        target = body;
                    }
                    timeout = now + 6.0f;
                    heardPlayer = true;
                    // Leaves before the sight test, so targetVisible keeps its earlier value for
                    // this call. With heardPlayer now set, the next call skips this block and goes
                    // on to the geometry.
                    return;
                }
            }
        }

        if (huntPlayer) {
            targetEyeHeight = chestHeight;
            target = body;
        }

        if (d < attackRangeAmt && lean) {
            const float leanAmount = mover ? std::fabs(mover->leanAmt) : 0.0f;
            // Moving to the lean point needs more than 2 units of distance and a lean above 0.1;
            // the return below needs less of either. The two tests exclude each other, so one call
            // cannot switch back and forth, and at exactly 0.1 the target stays put.
            if (d > 2.0f && leanAmount > 0.1f && target.Get() == body &&
                (now < attackedTime + 6.0f || heardPlayer)) {
                targetEyeHeight = 0.0f;
                target = lean;
            }
            if ((d < 2.0f || leanAmount < 0.1f) && target.Get() == lean) {
                targetEyeHeight = chestHeight;
                target = body;
            }
        }
    }

    // 4. Only the player's body, his lean point or a living NPC can be seen.
    engine::GameObject* t = target.Get();
    const bool isBody = t && t == body;
    const bool isLean = t && lean && t == lean;
    const bool isNpc = !isBody && !isLean && TargetIsLiveNpc();
    // Also catches a null target, which is why `t` can be dereferenced from here on.
    if (!isBody && !isLean && !isNpc) {
        targetVisible = false;
        return;
    }

    // 5. Geometry.
    targetPos = t->transform().Position() + t->transform().Up() * targetEyeHeight;
    const math::Vector3 toTarget = targetPos - eye;
    targetDistance = glm::length(toTarget);
    // With the eye exactly on the aim point the direction stays zero instead of dividing by zero.
    // SightHits then returns nothing and the target counts as visible.
    targetDirection = targetDistance > 0.0f ? toTarget / targetDistance : math::Vector3{0.0f, 0.0f, 0.0f};

    // 6. Range: a target exactly at the range is still cast for.
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }

    // 7. One cast, every hit, nearest first; a large crowd casts in legs once the view is open (9).
    const SightCast kind = isBody ? SightCast::Body : isLean ? SightCast::LeanPoint : SightCast::Thin;
    const bool crowded = InLargeCrowd();
    if (crowded)
        hits.clear();
    else
        hits = SightHits(kind, eye, targetDirection, targetDistance);
    sightBlocked = false;

    // 8. A calm NPC does not see a player behind its back, unless he sprints.
    if ((isBody || isLean) && BlindToPlayerBehind()) {
        if (glm::dot(targetDirection, transform().Forward()) < -0.45f) {
            sightBlocked = true;
            playerIsBehind = true;
            targetVisible = false;
            return;
        }
    }
    playerIsBehind = false;

    // 9. The first hit that is neither the target nor this NPC blocks the view.
    bool blocked = false;
    if (crowded) {
        blocked =
            SightBlockedInLegs(kind, eye, targetDirection, targetDistance, *t, isBody, hits, &attackHit);
    } else {
        const physics::RaycastHit* onTarget = nullptr;
        blocked = SightBlockedBy(hits, *t, isBody, &onTarget);
        // Copied because `hits` is replaced on the next call. If the cast never touched the
        // target, attackHit keeps its earlier value.
        if (onTarget) attackHit = *onTarget;
    }

    // 10. Blocked: an NPC target that fired within the last two seconds is heard nearby.
    if (blocked) {
        sightBlocked = true;
        const AI* other = TargetAI();
        // `other` must sit on the very object targeted, and its attackTime must still lie ahead of
        // the clock. The distance runs between the two positions, not from the eye.
        if (other && isNpc && &other->gameObject() == t && !huntPlayer && other->attackTime > now &&
            glm::distance(transform().Position(), other->transform().Position()) < listenRange) {
            timeout = now + 6.0f;
            heardTarget = true;
        }
        targetVisible = false;
        return;
    }

    // 11. In sight.
    pursueTarget = isLean;
    targetVisible = true;
}

}  // namespace npc
