/*
 * Gives game code its handle on one crowd agent: orders go to the world's NavService, and
 * questions are answered from the state kept here together with what the crowd reports for
 * `crowdId`. Enabling joins the service, and disabling, destroying or freeing leaves it. Live() is
 * the way in for orders and can join early; IsOnNavMesh() builds on it and must hold before
 * `service->crowd` is dereferenced. `leg` says which source to believe: while Following the
 * crowd's move state decides, in the other legs the fields here do.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"
#include "platform/nav/NavService.h"

namespace nav {

NavMeshAgent::~NavMeshAgent() {
    // The world delivers OnDisable and OnDestroy first; this covers an agent freed any other way.
    if (service) service->Leave(*this);
}

// Live() may have joined this agent already, so Join must cope with one that is registered.
void NavMeshAgent::OnEnable() {
    NavService::Of(world()).Join(*this);
}

void NavMeshAgent::OnDisable() {
    if (service) service->Leave(*this);
}

void NavMeshAgent::OnDestroy() {
    if (service) service->Leave(*this);
}

// Joining changes the agent, yet const questions such as IsOnNavMesh() come through here, hence
// the cast below. Even a plain query can therefore put the agent into the crowd.
NavService* NavMeshAgent::Live() const {
    if (service) return service;
    if (IsDestroyed() || !IsActiveAndEnabled()) return nullptr;
    // Another component of the object woke first and asks already; join now rather than at OnEnable.
    NavMeshAgent& self = const_cast<NavMeshAgent&>(*this);
    NavService::Of(world()).Join(self);
    // Read again because Join is what fills in `service`; callers still have to test for null.
    return service;
}

AgentParams NavMeshAgent::Params() const {
    AgentParams p;
    p.radius = radius;
    p.height = height;
    p.speed = speed;
    p.acceleration = acceleration;
    return p;
}

// Only the height is shifted: an object at y = 3 with a `baseOffset` of 0.5 stands on the mesh at
// y = 2.5. A NaN or infinite offset counts as 0, so it cannot spoil the position.
math::Vector3 NavMeshAgent::MeshPoint() const {
    const float offset = std::isfinite(baseOffset) ? baseOffset : 0.0f;
    return transform().Position() - math::Vector3(0.0f, offset, 0.0f);
}

// Reads `service` directly instead of calling Live(), so asking for the state never joins the
// crowd.
MoveState NavMeshAgent::CrowdState() const {
    if (!service || crowdId < 0 || !service->crowd) return MoveState::None;
    return service->crowd->GetMoveState(crowdId);
}

std::string NavMeshAgent::Path() const {
    return gameObject().Path();
}

bool NavMeshAgent::SetDestination(const math::Vector3& position) {
    NavService* s = Live();
    if (!s) {
        world().log.Error("nav: agent \"" + Path() + "\" cannot take a destination: it is disabled");
        return false;
    }
    return s->SetDestination(*this, position);
}

math::Vector3 NavMeshAgent::Destination() const {
    return hasDestination ? destination : transform().Position();
}

bool NavMeshAgent::HasDestination() const {
    return hasDestination;
}

void NavMeshAgent::ResetPath() {
    if (NavService* s = Live()) {
        s->ResetPath(*this);
    } else {
        // With no service there is no crowd agent to brake, so clearing the local state is enough.
        hasDestination = false;
        leg = Leg::None;
    }
}

void NavMeshAgent::SetStopped(bool stopped) {
    if (NavService* s = Live()) {
        s->SetStopped(*this, stopped);
    } else {
        isStopped = stopped;
    }
}

// A search still pending counts as a path, a failed one does not. The final dash is answered
// before the crowd's state is looked at.
bool NavMeshAgent::HasPath() const {
    if (!IsOnNavMesh() || isStopped) return false;
    if (leg == Leg::FinalDash) return true;
    if (leg != Leg::Following) return false;
    const MoveState state = CrowdState();
    return state == MoveState::Pending || state == MoveState::Complete || state == MoveState::Partial;
}

bool NavMeshAgent::PathPending() const {
    return IsOnNavMesh() && leg == Leg::Following && CrowdState() == MoveState::Pending;
}

PathStatus NavMeshAgent::GetPathStatus() const {
    if (!IsOnNavMesh() || isStopped) return PathStatus::Invalid;
    // During the dash the kind of path comes from `isPathPartial`, not from the crowd.
    if (leg == Leg::FinalDash) return isPathPartial ? PathStatus::Partial : PathStatus::Complete;
    if (leg != Leg::Following) return PathStatus::Invalid;
    switch (CrowdState()) {
        case MoveState::Complete:
            return PathStatus::Complete;
        case MoveState::Partial:
            return PathStatus::Partial;
        // Pending, Failed and None all end here, so HasPath() can be true while the status is
        // still Invalid.
        default:
            return PathStatus::Invalid;
    }
}

// Live() has to run before `crowdId` is read, since it may join the agent. Being registered is not
// enough: the agent also needs an id and the service a crowd.
bool NavMeshAgent::IsOnNavMesh() const {
    const NavService* s = Live();
    return s && crowdId >= 0 && s->crowd;
}

float NavMeshAgent::RemainingDistance() const {
    if (!IsOnNavMesh() || !hasDestination) return 0.0f;
    const Crowd& crowd = *service->crowd;
    const math::Vector3 position = crowd.Position(crowdId);
    // Tested before `leg`, so a stopped agent gets the straight distance whatever walk it was on.
    if (isStopped) return glm::distance(position, destination);
    switch (leg) {
        case Leg::Arrived:
        case Leg::FinalDash:
            // Measured to the end of the path, not the destination. If a partial path ends 6 m
            // short, an agent standing 0.05 m from that end gets 0.05, not about 6.
            return glm::distance(position, pathEnd);
        case Leg::Following: {
            const MoveState state = CrowdState();
            if (state == MoveState::Complete || state == MoveState::Partial)
                return crowd.RemainingDistance(crowdId);
            // Infinity keeps a caller's "closer than x" test from passing before a route is known.
            if (state == MoveState::Pending || state == MoveState::Failed)
                return std::numeric_limits<float>::infinity();
            return glm::distance(position, destination);
        }
        case Leg::None:
            break;
    }
    return glm::distance(position, destination);
}

bool NavMeshAgent::Warp(const math::Vector3& position) {
    NavService* s = Live();
    if (!s) {
        world().log.Error("nav: agent \"" + Path() + "\" cannot warp: it is disabled");
        return false;
    }
    return s->Warp(*this, position);
}

math::Vector3 NavMeshAgent::Velocity() const {
    if (!IsOnNavMesh()) return math::Vector3(0.0f);
    return service->crowd->Velocity(crowdId);
}

// Reports the first fault in the order listed: with speed -1 and radius 0, only speed is named.
// The crowd's upper limit on the radius is not tested here.
engine::FieldProblem NavMeshAgent::Problem() const {
    auto atLeastZero = [](const char* field, float v) -> engine::FieldProblem {
        // NaN fails the comparison and infinity fails isfinite, so both are refused along with
        // negative numbers.
        if (v >= 0.0f && std::isfinite(v)) return {};
        return {field, std::string(field) + " must be >= 0 (got " + math::NumberText(v) + ")"};
    };
    auto aboveZero = [](const char* field, float v) -> engine::FieldProblem {
        if (v > 0.0f && std::isfinite(v)) return {};
        return {field, std::string(field) + " must be > 0 (got " + math::NumberText(v) + ")"};
    };
    for (const engine::FieldProblem& p :
         {atLeastZero("speed", speed), atLeastZero("acceleration", acceleration),
          atLeastZero("angularSpeed", angularSpeed), aboveZero("radius", radius), aboveZero("height", height),
          atLeastZero("stoppingDistance", stoppingDistance)})
        if (!p.IsEmpty()) return p;
    // Any finite offset will do, negative ones included.
    if (!std::isfinite(baseOffset)) return {"baseOffset", "baseOffset must be a finite number"};
    return {};
}

// The names given here are the ones Problem() reports, so keep the two in step when renaming a
// field. Destination and stopped state are not registered.
void NavMeshAgent::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<NavMeshAgent>(types, "NavMeshAgent");
    if (info == nullptr) return;
    engine::AddCheckedField(*info, "speed", &NavMeshAgent::speed);
    engine::AddCheckedField(*info, "acceleration", &NavMeshAgent::acceleration);
    engine::AddCheckedField(*info, "angularSpeed", &NavMeshAgent::angularSpeed);
    engine::AddCheckedField(*info, "radius", &NavMeshAgent::radius);
    engine::AddCheckedField(*info, "height", &NavMeshAgent::height);
    engine::AddCheckedField(*info, "stoppingDistance", &NavMeshAgent::stoppingDistance);
    engine::AddCheckedField(*info, "autoBraking", &NavMeshAgent::autoBraking);
    engine::AddCheckedField(*info, "updateRotation", &NavMeshAgent::updateRotation);
    engine::AddCheckedField(*info, "baseOffset", &NavMeshAgent::baseOffset);
}

}  // namespace nav
