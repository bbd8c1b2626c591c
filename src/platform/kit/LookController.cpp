/*
 * Turns the look input of a frame into the rotation of the pivot. Update runs after InputLocks
 * (order -400 against -450), so it reads this frame's delta; Assist may shrink that delta and
 * nudge yaw and pitch, then the rest is added, the pitch clamped and the rotation written. The
 * fields yaw and pitch are the lasting state and the transform only follows them, so code that
 * wants to turn the view must change the fields, or the next running frame undoes it.
 */
#include "platform/kit/LookController.h"

#include <cmath>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/kit/Faction.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcRoster.h"
#include "platform/physics/Physics.h"

namespace kit {

void LookController::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LookController>(types, "LookController")
        .Field("touchSensitivity", &LookController::touchSensitivity)
        .Field("sensitivity", &LookController::sensitivity)
        .Field("invertY", &LookController::invertY)
        .Field("smooth", &LookController::smooth)
        .Field("smoothTime", &LookController::smoothTime)
        .Field("minPitch", &LookController::minPitch)
        .Field("maxPitch", &LookController::maxPitch)
        .Field("locks", &LookController::locks)
        .Field("aimAssistMouse", &LookController::aimAssistMouse)
        .Field("assistSlowLow", &LookController::assistSlowLow)
        .Field("assistSlowHigh", &LookController::assistSlowHigh)
        .Field("assistPullRate", &LookController::assistPullRate)
        .Field("assistPullCone", &LookController::assistPullCone)
        .Field("assistRange", &LookController::assistRange)
        .Field("assistBodyRadius", &LookController::assistBodyRadius)
        .Method("ReinitSensitivity", &LookController::ReinitSensitivity)
        .Method("Snap", &LookController::Snap);
}

void LookController::Awake() {
    const math::Vector3 e = transform().EulerAngles();
    // Without the shift below, a pivot tilted up by 20 degrees would start at pitch 340 and be
    // clamped to maxPitch, looking down; 340 - 360 gives -20.
    yaw = e.y;
    // Read back in [0, 360): a pivot tilted up reads as 300-odd degrees.
    pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
}

void LookController::Start() {
    if (!locks) locks = world().FindObjectOfType<InputLocks>();
}

void LookController::ReinitSensitivity() {
    // NaN fails every comparison, so the sign test alone would let it through. Zero is accepted
    // and stops look input from turning the view.
    if (!std::isfinite(touchSensitivity) || touchSensitivity < 0.0f) {
        world().log.Error(gameObject().Path() + ": LookController touch sensitivity " +
                          std::to_string(touchSensitivity) + " is not a usable sensitivity; kept " +
                          std::to_string(sensitivity));
        return;
    }
    sensitivity = touchSensitivity;
}

math::Quaternion LookController::Wanted() const {
    return math::Euler(pitch, yaw, 0.0f);
}

void LookController::Snap() {
    transform().SetRotation(Wanted());
}

void LookController::Update() {
    const float dt = world().time.DeltaTime();
    // Leaving before the resets keeps the assist targets of the last running frame through a
    // pause.
    if (dt <= 0.0f) return;
    onTarget.Reset();
    pullTarget.Reset();
    if (const InputLocks* in = locks.Get()) {
        // Copies, because Assist changes them; the input component keeps the player's raw values.
        float lx = in->lookX, ly = in->lookY;
        math::Vector2 assisted{0.0f, 0.0f};
        for (int source = 0; source < kLookSources; ++source)
            if (Assisted(source)) assisted += in->lookBySource[source];
        if (assisted.x != 0.0f || assisted.y != 0.0f) Assist(assisted, lx, ly, dt);
        const float dx = lx * sensitivity;
        const float dy = ly * sensitivity * (invertY ? -1.0f : 1.0f);
        // The angles accumulate, so one NaN added here would stay in them for good; the whole
        // delta is dropped instead.
        if (std::isfinite(dx) && std::isfinite(dy)) {
            yaw += dx;
            pitch -= dy;  // looking up is a negative pitch
        }
    }
    // Limits in the wrong order collapse to one angle: with 10 and -10, maxPitch becomes 10 and
    // the pitch is held there. The negated test also catches a NaN maxPitch.
    if (!(minPitch <= maxPitch)) maxPitch = minPitch;
    pitch = math::Clamp(pitch, minPitch, maxPitch);
    if (!smooth || !(smoothTime > 0.0f)) {
        Snap();
        return;
    }
    // The exponential makes the easing independent of the frame rate: with smoothTime 0.04, one
    // frame of 0.04 s covers 63 % of the way, and two frames of 0.02 s towards the same angles
    // cover just as much.
    const float t = 1.0f - std::exp(-dt / smoothTime);
    transform().SetRotation(math::Slerp(transform().Rotation(), Wanted(), t));
}

bool LookController::Assisted(int source) const {
    if (aimAssist == AimAssist::Off) return false;
    // The index into lookBySource is the LookSource number itself. A source without a case here
    // gets no assistance.
    switch (LookSource(source)) {
        case LookSource::Touch:
        case LookSource::Pad:
            return true;
        case LookSource::Mouse:
            return aimAssistMouse;
        case LookSource::Script:
            break;
    }
    return false;
}

namespace {
/// The point of segment a..b closest to the ray from `o` along unit `d` (ahead of `o` only).
math::Vector3 ClosestOnSegment(const math::Vector3& o, const math::Vector3& d, const math::Vector3& a,
                               const math::Vector3& b) {
    const math::Vector3 u = b - a, w = a - o;
    const float uu = glm::dot(u, u), ud = glm::dot(u, d), uw = glm::dot(u, w), dw = glm::dot(d, w);
    // Zero when the segment is parallel to the view or has no length; every s is then equally
    // near, and s = 0 picks the end a.
    const float den = uu - ud * ud;  // d is a unit vector
    float s = den > 1e-6f ? (ud * dw - uw) / den : 0.0f;
    s = math::Clamp(s, 0.0f, 1.0f);
    return a + u * s;
}
}  // namespace

bool LookController::InSight(const NpcBrain& npc, const math::Vector3& point) {
    physics::Physics* ph = physics::Physics::Find(world());
    if (!ph) return true;  // nothing in the world can be in between
    const math::Vector3 origin = transform().Position();
    const float distance = math::Distance(origin, point);
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    // The player's own body (the input reader's object, and whatever the view hangs under) is not
    // in the way.
    const engine::Transform& self = transform().Root();
    const InputLocks* in = locks.Get();
    // The first hit that is not the player's own decides, so this relies on hits coming nearest
    // first.
    for (const physics::RaycastHit& hit :
         ph->RaycastAll(origin, math::Normalized(point - origin), distance, physics::kAllLayers, settings)) {
        const engine::GameObject* go = hit.gameObject.Get();
        if (!go || go->transform().IsChildOf(self) || (in && go->transform().IsChildOf(in->transform())))
            continue;
        return go->transform().IsChildOf(npc.transform());
    }
    // Nothing stood before the point, not even a collider of the NPC: that counts as seen.
    return true;
}

void LookController::Assist(math::Vector2 assisted, float& lx, float& ly, float dt) {
    if (aimAssist == AimAssist::Off) return;
    const NpcRoster* roster = NpcRoster::Find(world());
    if (!roster) return;
    const math::Vector3 origin = transform().Position();
    // Taken from the wanted angles, not from the pivot, which lags behind them while smoothing.
    const math::Vector3 forward = Wanted() * math::kForward;
    // The enemy whose body is nearest the view's centre, by angle.
    NpcBrain* best = nullptr;
    math::Vector3 bestPoint{0.0f};
    float bestAngle = 180.0f, bestMiss = 0.0f;
    for (NpcBrain* npc : roster->Npcs()) {
        if (!npc->IsActiveAndEnabled() || !IsHostileToPlayer(npc->factionNum)) continue;
        if (const NpcHealth* health = npc->HealthComponent.Get(); health && health->IsDead()) continue;
        const math::Vector3 feet = npc->transform().Position();
        const float chest = npc->ChestHeight();
        // The body's centre line, scaled from the chest: a chest at 1.2 m gives a segment from
        // 0.42 m to 1.44 m above the feet.
        const math::Vector3 low = feet + math::Vector3{0.0f, chest * 0.35f, 0.0f};
        const math::Vector3 high = feet + math::Vector3{0.0f, chest * 1.2f, 0.0f};
        const math::Vector3 p = ClosestOnSegment(origin, forward, low, high);
        const math::Vector3 to = p - origin;
        const float along = glm::dot(to, forward);
        // The closest point is worked out against the whole line of sight, so bodies behind the
        // view are dropped here.
        if (along <= 0.0f || along > assistRange) continue;
        const float angle = math::Angle(forward, to);
        if (angle < bestAngle) {
            best = npc;
            bestPoint = p;
            bestAngle = angle;
            bestMiss = math::Magnitude(to - forward * along);
        }
    }
    // Two separate tests, one in metres and one in degrees. A miss of 0.5 m at 20 m is outside a
    // 0.4 m body but only 1.4 degrees off, so High pulls without slowing.
    const bool on = best && bestMiss <= assistBodyRadius;
    const bool pull = best && aimAssist == AimAssist::High && bestAngle <= assistPullCone;
    // Only the best candidate is tested for sight; if a wall hides it, no other enemy is tried
    // this frame. Both flags are false when best is null.
    if (!(on || pull) || !InSight(*best, bestPoint)) return;
    if (on) {
        onTarget = best;
        const float keep = aimAssist == AimAssist::High ? assistSlowHigh : assistSlowLow;
        const float cut = 1.0f - math::Clamp(keep, 0.0f, 1.0f);
        // Only the assisted part is cut. With 10 units from touch, 4 from a script and a keep of
        // 0.7, lx goes from 14 to 11.
        lx -= assisted.x * cut;
        ly -= assisted.y * cut;
    }
    if (pull && assistPullRate > 0.0f) {
        // Towards the body's centre line, at most assistPullRate degrees a second.
        pullTarget = best;
        const math::Vector3 dir = math::Normalized(bestPoint - origin);
        const float wantYaw = std::atan2(dir.x, dir.z) * math::kRad2Deg;
        const float wantPitch = -std::asin(math::Clamp(dir.y, -1.0f, 1.0f)) * math::kRad2Deg;
        // yaw may hold whole turns, so the difference must be wrapped: from 725 to 10 degrees is a
        // turn of 5.
        const float dYaw = math::DeltaAngle(yaw, wantYaw), dPitch = wantPitch - pitch;
        const float apart = std::sqrt(dYaw * dYaw + dPitch * dPitch);
        const float step = assistPullRate * dt;
        // One share for both angles keeps the pull on a straight path. At 8 degrees a second and
        // 0.02 s the step is 0.16, so a gap of 4 closes by 4 %; a gap within the step, zero
        // included, closes fully without a division.
        const float share = apart > step ? step / apart : 1.0f;
        yaw += dYaw * share;
        pitch += dPitch * share;
    }
}

}  // namespace kit
