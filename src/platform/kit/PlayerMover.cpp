/*
 * Walks, turns, leans, jumps and drops the player's body. Each frame in which time passes runs
 * Move, which turns input into a heading, a horizontal step and a lean, and then Fall, which looks
 * for ground below the body's centre and settles the height. The order matters: a jump begun in
 * Move sets the upward speed that Fall applies in the same frame. The members grounded, jumping,
 * verticalSpeed and fallStartY carry a jump or drop from one frame to the next.
 */
#include "platform/kit/PlayerMover.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/nav/NavService.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"

namespace kit {

namespace {
// How far down the feet look for ground, metres: past this the player counts as over the void.
constexpr float kGroundProbe = 200.0f;
}  // namespace

void PlayerMover::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerMover>(types, "PlayerMover")
        .Field("capsule", &PlayerMover::capsule)
        .Field("leanObj", &PlayerMover::leanObj)
        .Field("leanCol", &PlayerMover::leanCol)
        .Field("mainObj", &PlayerMover::mainObj)
        .Field("walkSpeed", &PlayerMover::walkSpeed)
        .Field("sprintSpeed", &PlayerMover::sprintSpeed)
        .Field("crouchSpeed", &PlayerMover::crouchSpeed)
        .Field("proneSpeed", &PlayerMover::proneSpeed)
        .Field("gravity", &PlayerMover::gravity)
        .Field("jumpSpeed", &PlayerMover::jumpSpeed)
        .Field("stepHeight", &PlayerMover::stepHeight)
        .Field("groundMask", &PlayerMover::groundMask)
        .Field("leanDistance", &PlayerMover::leanDistance)
        .Field("leanSpeed", &PlayerMover::leanSpeed)
        .Field("crouched", &PlayerMover::crouched)
        .Field("prone", &PlayerMover::prone)
        .Field("locks", &PlayerMover::locks)
        .Field("look", &PlayerMover::look)
        .Method("Jump", &PlayerMover::Jump);
}

void PlayerMover::Awake() {
    if (!capsule) capsule = GetComponent<physics::CapsuleCollider>();
}

void PlayerMover::Start() {
    if (!locks) locks = GetComponent<InputLocks>();
    if (!locks) locks = world().FindObjectOfType<InputLocks>();
    if (!look) look = world().FindObjectOfType<LookController>();
    fallStartY = transform().Position().y;
}

float PlayerMover::BodyHeight() const {
    const physics::CapsuleCollider* c = capsule.Get();
    if (!c) return 2.0f;
    const math::Vector3 s = c->transform().LossyScale();
    // A direction outside 0 to 2 would index past the scale vector, so it falls back to the y
    // axis.
    const int axis = c->direction >= 0 && c->direction <= 2 ? c->direction : 1;
    // Below twice the radius the capsule is a sphere.
    const float h = std::max(c->height, 2.0f * c->radius) * std::fabs(s[axis]);
    // The result is always finite and positive, with 2 metres as the fallback, because Move and
    // Fall use half of it to get from the body's centre to the feet.
    return std::isfinite(h) && h > 0.0f ? h : 2.0f;
}

void PlayerMover::Jump() {
    // Refuses a second jump in mid-air; Fall sets the flags back on landing.
    if (!grounded || jumping) return;
    jumping = true;
    grounded = false;
    verticalSpeed = jumpSpeed;
    fallStartY = transform().Position().y;
}

void PlayerMover::Update() {
    const float dt = world().time.DeltaTime();
    // With no time passing, as in a paused game, input is not read either, so a jump press in such
    // a frame has no effect here.
    if (dt <= 0.0f) return;
    Move(dt);
    Fall(dt);
}

void PlayerMover::Move(float dt) {
    const InputLocks* in = locks.Get();
    inputX = in ? math::Clamp(in->moveSideways, -1.0f, 1.0f) : 0.0f;
    inputY = in ? math::Clamp(in->moveForward, -1.0f, 1.0f) : 0.0f;
    // Tested after the clamp, since a NaN can pass through comparisons unchanged and would end up
    // in the position.
    if (!std::isfinite(inputX)) inputX = 0.0f;
    if (!std::isfinite(inputY)) inputY = 0.0f;
    const bool requested = sprint;
    sprint = requested || (in && (in->sprintHold || in->sprintKey) && inputY > 0.0f && !crouched && !prone);
    if (in && in->jumpPress) Jump();

    // The view's heading, flattened; the player's own when there is no view.
    float heading = transform().EulerAngles().y;
    if (const LookController* view = look.Get()) {
        const math::Vector3 f = view->transform().Forward();
        // Looking straight up or down leaves almost no horizontal part to take an angle from, so
        // the body keeps its heading. The angle is measured from +z: a view along +x gives 90
        // degrees.
        if (std::fabs(f.x) + std::fabs(f.z) > 1e-4f) heading = std::atan2(f.x, f.z) * math::kRad2Deg;
    }
    const math::Quaternion turn = math::Euler(0.0f, heading, 0.0f);
    transform().SetRotation(turn);

    const float speed = sprint ? sprintSpeed : prone ? proneSpeed : crouched ? crouchSpeed : walkSpeed;
    math::Vector3 dir = math::Rotate(turn, math::Vector3{inputX, 0.0f, inputY});
    // Full input on both axes has length 1.41 and is cut to 1, so diagonals are no faster. Half
    // input stays at 0.5 and walks at half speed.
    dir = math::ClampMagnitude(dir, 1.0f);
    if (speed > 0.0f && std::isfinite(speed) && dir != math::Vector3{0.0f}) {
        const math::Vector3 from = transform().Position();
        math::Vector3 to = from + dir * (speed * dt);
        // On a navigation mesh the step follows its surface and slides along walls instead of passing
        // them; the height stays the ground's business (Fall). Off the mesh, or without one, it is
        // taken as it is.
        if (nav::NavService* navigation = nav::NavService::Find(world())) {
            // The transform is at the middle of the body, so the mesh is asked about points half a
            // body height lower. Only x and z of the answer are used.
            const math::Vector3 toFeet{0.0f, BodyHeight() * 0.5f, 0.0f};
            if (const std::optional<math::Vector3> end =
                    navigation->MoveAlongSurface(from - toFeet, to - toFeet))
                to = {end->x, to.y, end->z};
        }
        transform().SetPosition(to);
    }

    const float wantedLean = math::Clamp(leanAmt, -1.0f, 1.0f) * leanDistance;
    // The lean moves by at most leanSpeed * dt per frame, so a sudden change of leanAmt still
    // slides the object across.
    leanPos = math::MoveTowards(leanPos, std::isfinite(wantedLean) ? wantedLean : 0.0f, leanSpeed * dt);
    if (engine::GameObject* lean = leanObj.Get()) {
        math::Vector3 p = lean->transform().LocalPosition();
        p.x = leanPos;
        lean->transform().SetLocalPosition(p);
    }
}

void PlayerMover::Fall(float dt) {
    physics::Physics* ph = physics::Physics::Find(world());
    math::Vector3 pos = transform().Position();
    const float half = BodyHeight() * 0.5f;
    physics::RaycastHit hit;
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    settings.from = capsule.Get();
    // With no physics or no ground in reach the player counts as standing and keeps its height, so
    // it hangs there instead of dropping without end.
    if (!ph || !ph->Raycast(pos, -math::kUp, kGroundProbe, groundMask, &hit, settings)) {
        grounded = true;
        jumping = false;
        verticalSpeed = 0.0f;
        fallingDistance = 0.0f;
        return;
    }
    const float groundY = hit.point.y;
    const float feetY = pos.y - half;
    // While standing, ground up to stepHeight below the feet still holds the body, which keeps it
    // down on stairs and slopes. In the air the feet have to reach the ground.
    const float snap = grounded ? stepHeight : 0.0f;
    // The speed test lets a jump leave the ground; without it the first frame would be pulled
    // straight back. Ground above the feet gives a negative gap, so the body is lifted onto it.
    if (verticalSpeed <= 0.0f && (feetY - groundY <= snap || !(gravity > 0.0f))) {
        pos.y = groundY + half;
        transform().SetPosition(pos);
        grounded = true;
        jumping = false;
        verticalSpeed = 0.0f;
        fallingDistance = 0.0f;
        return;
    }
    // Reached when the ground drops away under a standing player. Jump has already cleared
    // grounded and stored its own start height, so a jump skips this.
    if (grounded) {
        grounded = false;
        fallStartY = pos.y;
    }
    // Speed changes before position: with gravity 10 and dt 0.1, a drop from rest reaches -1 and
    // moves 0.1 down in its first frame.
    verticalSpeed -= (gravity > 0.0f ? gravity : 0.0f) * dt;
    pos.y += verticalSpeed * dt;
    // Stops a fast fall from ending below the ground, where the next ray could start beneath the
    // surface and miss it.
    if (verticalSpeed < 0.0f && pos.y - half < groundY) pos.y = groundY + half;  // lands next frame
    transform().SetPosition(pos);
    // Measured from the start height, not the top of the jump, so it stays 0 until the body is
    // below where it took off. A start at 5 and a height of 3.5 give 1.5.
    fallingDistance = std::max(0.0f, fallStartY - pos.y);
}

}  // namespace kit
