/*
 * Runs a group of walking agents on a navigation mesh by wrapping Detour's crowd and giving
 * callers ids that go stale once an agent is removed. An id leads to a slot, which holds the
 * caller's wishes (parameters, destination, stopped or not), and the slot leads to the Detour
 * agent, which holds the live path, position and velocity. The setters store the wish and pass it
 * on to Detour, while movement itself happens in Update, so path queries reflect the last step.
 * Because the wishes are kept apart from Detour's state, an agent can be halted, resumed or
 * re-added elsewhere without losing them. Bad input is refused through the return value, in some
 * cases with a line to the error sink as well.
 */
#include "platform/nav/Crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include "platform/math/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace nav {

// Detour can also be built with 64-bit references; such a build stops here at compile time.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "polygon references are 32-bit");

namespace {

// Create refuses a larger crowd before it allocates anything.
constexpr int kMaxCrowdAgents = 1024;
// Sizes the stack buffer in RemainingDistance: 256 corners of three floats, 768 floats in all.
constexpr int kMaxStraightPath = 256;
/// Refinements of the avoidance velocity sampling in a large crowd.
constexpr unsigned char kLargeCrowdAvoidanceDepth = 2;

using math::IsFinite;

// AddAgent calls this before its finite check, so NaN and huge coordinates get here; snprintf cuts
// text that does not fit and still terminates it.
std::string Describe(const math::Vector3& p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buffer;
}

// Works from the parameters alone, so the avoidance flag that SkipIdleAvoidance takes away can be
// worked out again at any time.
dtCrowdAgentParams ToDetour(const AgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = p.speed;
    // Neighbour and shortcut searches reach a fixed number of body radii, so they stay local.
    d.collisionQueryRange = p.radius * 12.0f;
    // With the default radius of 0.5 m, neighbours are looked for within 6 m and path shortcuts
    // within 15 m.
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = p.separationWeight;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // An agent held at speed 0 has no velocity to choose: sampling for it would only find zero.
    if (p.isAvoidingOthers) d.updateFlags |= DT_CROWD_SEPARATION;
    // Needs both conditions: an agent at speed 0 keeps separation but not sampling. SetSpeed
    // rebuilds the flags, so a later speed above 0 brings sampling back.
    if (p.isAvoidingOthers && p.speed > 0.0f) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Every agent shares avoidance set 0, which is why AdaptAvoidance can retune the whole crowd
    // by rewriting that one set. Filter 0 below is likewise the one the snapping queries in this
    // class use.
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    d.userData = nullptr;
    return d;
}

// A request passes through these states before its path is valid or has failed; Detour advances
// them during its update.
bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// Memory from dtAllocCrowd comes from Detour's own allocator, so it must go back through
// dtFreeCrowd and not through delete.
void Crowd::FreeCrowd::operator()(dtCrowd* c) const {
    dtFreeCrowd(c);
}

Crowd::Crowd(Crowd&&) noexcept = default;
Crowd& Crowd::operator=(Crowd&&) noexcept = default;
Crowd::~Crowd() = default;

// Checks every setting before allocating; each refusal goes to the sink, if there is one, and
// yields nullopt. Detour keeps a pointer to the mesh data, so that data must outlive the crowd.
std::optional<Crowd> Crowd::Create(const NavMesh& mesh, const CrowdSettings& settings, ErrorSink errors) {
    auto fail = [&](const std::string& why) -> std::optional<Crowd> {
        if (errors) errors("nav crowd not created: " + why);
        return std::nullopt;
    };
    if (settings.maxAgents < 1 || settings.maxAgents > kMaxCrowdAgents)
        return fail("maxAgents must be in [1, " + std::to_string(kMaxCrowdAgents) + "] (got " +
                    std::to_string(settings.maxAgents) + ")");
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(settings.maxAgentRadius > 0.0f) || !std::isfinite(settings.maxAgentRadius))
        return fail("maxAgentRadius must be > 0 (got " + math::NumberText(settings.maxAgentRadius) + ")");
    const math::Vector3& e = settings.searchExtents;
    if (!IsFinite(e) || !(e.x > 0.0f && e.y > 0.0f && e.z > 0.0f))
        return fail("searchExtents must be > 0 on every axis");
    if (!mesh.Detour()) return fail("the mesh is empty");

    Crowd result;
    result.crowd.reset(dtAllocCrowd());
    if (!result.crowd || !result.crowd->init(settings.maxAgents, settings.maxAgentRadius, mesh.Detour()))
        return fail("out of memory");
    result.slots.resize(static_cast<size_t>(settings.maxAgents));
    // Remembers the library's own depth before AdaptAvoidance can lower it, so that a crowd that
    // shrinks again gets it back.
    result.fullAvoidanceDepth = result.crowd->getObstacleAvoidanceParams(0)->adaptiveDepth;
    result.settings = settings;
    // Moved only after the last possible failure, since `fail` calls this same parameter.
    result.errors = std::move(errors);
    return result;
}

void Crowd::Report(const std::string& line) const {
    if (errors) errors(line);
}

// Packs generation and slot into one number. With 100 agents, slot 7 in generation 3 gives 3 * 100
// + 7 = 307. The size of the crowd is part of the encoding, so an id means nothing in another
// crowd.
AgentId Crowd::IdOf(int slot) const {
    return slots[static_cast<size_t>(slot)].generation * MaxAgents() + slot;
}

// Undoes IdOf: with 100 agents, 307 % 100 is slot 7 and 307 / 100 is generation 3. Once the slot
// is reused its generation is 4, so 307 finds nothing while 407 does. Negative ids and an empty
// slot table are turned away before the modulo.
Crowd::Slot* Crowd::Find(AgentId id) {
    if (id < 0 || slots.empty()) return nullptr;
    Slot& slot = slots[static_cast<size_t>(id % MaxAgents())];
    return slot.isActive && slot.generation == id / MaxAgents() ? &slot : nullptr;
}

// The cast lets both versions share one lookup; the lookup itself changes nothing.
const Crowd::Slot* Crowd::Find(AgentId id) const {
    return const_cast<Crowd*>(this)->Find(id);
}

bool Crowd::IsAgent(AgentId id) const {
    return Find(id) != nullptr;
}

int Crowd::AgentCount() const {
    int count = 0;
    for (const Slot& s : slots) count += s.isActive ? 1 : 0;
    return count;
}

// Snaps `position` onto the mesh and adds a crowd agent there. The library leaves an agent it cannot
// place in an invalid state for good, so the snap happens first and the state is checked after.
bool Crowd::Place(const math::Vector3& position, const AgentParams& params, Slot& slot) {
    // The query can succeed without finding a polygon in the search box, and then the reference
    // stays 0. Both the status and the reference therefore have to be checked.
    dtPolyRef ref = 0;
    float nearest[3];
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    if (dtStatusFailed(query->findNearestPoly(&position.x, &settings.searchExtents.x, crowd->getFilter(0),
                                              &ref, nearest)) ||
        ref == 0)
        return false;
    const dtCrowdAgentParams detour = ToDetour(params);
    const int index = crowd->addAgent(nearest, &detour);
    if (index < 0) return false;
    if (crowd->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) {
        // Gives the index back to Detour, which would otherwise keep it occupied by an agent that
        // never moves.
        crowd->removeAgent(index);
        return false;
    }
    // Written only on success, so a failed call leaves the slot as it was. The index is Detour's
    // own and need not equal the slot number.
    slot.crowdIndex = index;
    return true;
}

// Validates first, then takes the lowest free slot, and raises the generation only once the agent
// is on the mesh. A failed placement thus leaves the slot free and its generation unchanged.
std::optional<AgentId> Crowd::AddAgent(const math::Vector3& position, const AgentParams& params) {
    const std::string where = "nav agent at " + Describe(position) + " not added: ";
    if (!IsFinite(position)) {
        Report(where + "the position is not finite");
        return std::nullopt;
    }
    if (const std::string why = CheckParams(params); !why.empty()) {
        Report(where + why);
        return std::nullopt;
    }
    int free = -1;
    for (int i = 0; i < MaxAgents() && free < 0; ++i)
        if (!slots[static_cast<size_t>(i)].isActive) free = i;
    if (free < 0) {
        Report(where + "the crowd is full (" + std::to_string(MaxAgents()) + " agents)");
        return std::nullopt;
    }
    Slot& slot = slots[static_cast<size_t>(free)];
    if (!Place(position, params, slot)) {
        const math::Vector3& e = settings.searchExtents;
        Report(where + "no navigation mesh within " + math::NumberText(e.x) + " m across and " +
               math::NumberText(e.y) + " m up or down");
        return std::nullopt;
    }
    // Start over at 1 before the id would overflow; an id that old has long been retired.
    slot.generation =
        slot.generation >= std::numeric_limits<int>::max() / MaxAgents() - 1 ? 1 : slot.generation + 1;
    slot.isActive = true;
    slot.params = params;
    // RemoveAgent leaves these fields as they were, so they are cleared here; otherwise a new
    // agent could inherit its predecessor's destination on Resume or Warp.
    slot.isStopped = false;
    slot.hasTarget = false;
    slot.targetRef = 0;
    slot.target = math::Vector3(0.0f);
    return IdOf(free);
}

// Returns the reason for refusal, or an empty string when the parameters are good. The negated
// comparisons catch NaN. The sum catches infinity: no term is negative at that point, so one
// infinite value makes the whole sum infinite. An infinite radius already fails against the upper
// limit.
std::string Crowd::CheckParams(const AgentParams& params) const {
    if (!(params.radius > 0.0f && params.radius <= settings.maxAgentRadius))
        return "radius " + math::NumberText(params.radius) + " m is outside (0, " +
               math::NumberText(settings.maxAgentRadius) + "]";
    if (!(params.height > 0.0f && params.speed >= 0.0f && params.acceleration >= 0.0f &&
          params.separationWeight >= 0.0f) ||
        !std::isfinite(params.height + params.speed + params.acceleration + params.separationWeight))
        return "height must be > 0 and speed, acceleration and separation weight >= 0";
    return {};
}

// The generation stays, and the next AddAgent in this slot raises it, so the removed id does not
// match the newcomer.
bool Crowd::RemoveAgent(AgentId id) {
    Slot* slot = Find(id);
    if (!slot) return false;
    crowd->removeAgent(slot->crowdIndex);
    slot->isActive = false;
    slot->crowdIndex = -1;
    return true;
}

// Snaps the point onto the mesh and stores the snapped result. When no polygon is in reach, it
// returns false and the previous destination stays in force.
bool Crowd::SetDestination(AgentId id, const math::Vector3& point) {
    Slot* slot = Find(id);
    if (!slot || !IsFinite(point)) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(crowd->getNavMeshQuery()->findNearestPoly(&point.x, &settings.searchExtents.x,
                                                                 crowd->getFilter(0), &ref, nearest)) ||
        ref == 0)
        return false;
    slot->hasTarget = true;
    slot->targetRef = ref;
    slot->target = {nearest[0], nearest[1], nearest[2]};
    // A stopped agent only has the destination recorded; Resume requests it later.
    if (!slot->isStopped) crowd->requestMoveTarget(slot->crowdIndex, ref, nearest);
    return true;
}

// Gives the snapped point on the mesh, which can differ from the one passed to SetDestination.
std::optional<math::Vector3> Crowd::Destination(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot || !slot->hasTarget) return std::nullopt;
    return slot->target;
}

// Drops the path in Detour but keeps the stored destination, so Resume can pick it up again.
bool Crowd::Stop(AgentId id) {
    Slot* slot = Find(id);
    if (!slot) return false;
    crowd->resetMoveTarget(slot->crowdIndex);
    // Dropping the target only zeroes the desired velocity; the agent would coast to a halt at its
    // acceleration instead of stopping dead.
    dtCrowdAgent* agent = crowd->getEditableAgent(slot->crowdIndex);
    dtVset(agent->vel, 0.0f, 0.0f, 0.0f);
    dtVset(agent->dvel, 0.0f, 0.0f, 0.0f);
    dtVset(agent->nvel, 0.0f, 0.0f, 0.0f);
    slot->isStopped = true;
    return true;
}

// Unlike Stop, leaves the velocity alone, so a moving agent slows at its acceleration. A stopped
// agent remains stopped.
bool Crowd::ForgetDestination(AgentId id) {
    Slot* slot = Find(id);
    if (!slot) return false;
    crowd->resetMoveTarget(slot->crowdIndex);
    slot->hasTarget = false;
    slot->targetRef = 0;
    slot->target = math::Vector3(0.0f);
    return true;
}

bool Crowd::Resume(AgentId id) {
    Slot* slot = Find(id);
    if (!slot) return false;
    slot->isStopped = false;
    // Stop discarded the path, so it is requested anew from the stored polygon and point. Without
    // a destination the agent is merely free to take one again.
    if (slot->hasTarget) crowd->requestMoveTarget(slot->crowdIndex, slot->targetRef, &slot->target.x);
    return true;
}

bool Crowd::IsStopped(AgentId id) const {
    const Slot* slot = Find(id);
    return slot && slot->isStopped;
}

// Keeps the stored parameters and Detour's copy in step. It has no failure of its own; the callers
// check the values first.
bool Crowd::ApplyParams(Slot& slot, const AgentParams& params) {
    slot.params = params;
    const dtCrowdAgentParams detour = ToDetour(params);
    crowd->updateAgentParameters(slot.crowdIndex, &detour);
    return true;
}

// An unknown id fails silently, while a bad value is also reported. Speed 0 is allowed and holds
// the agent in place with its path kept.
bool Crowd::SetSpeed(AgentId id, float speed) {
    Slot* slot = Find(id);
    if (!slot) return false;
    if (!(speed >= 0.0f) || !std::isfinite(speed)) {
        Report("nav agent speed " + math::NumberText(speed) + " m/s refused: it must be >= 0");
        return false;
    }
    // Edits a copy so that ApplyParams receives a complete set with just this value changed.
    AgentParams p = slot->params;
    p.speed = speed;
    return ApplyParams(*slot, p);
}

bool Crowd::SetAcceleration(AgentId id, float acceleration) {
    Slot* slot = Find(id);
    if (!slot) return false;
    if (!(acceleration >= 0.0f) || !std::isfinite(acceleration)) {
        Report("nav agent acceleration " + math::NumberText(acceleration) + " m/s2 refused: it must be >= 0");
        return false;
    }
    AgentParams p = slot->params;
    p.acceleration = acceleration;
    return ApplyParams(*slot, p);
}

bool Crowd::SetRadius(AgentId id, float radius) {
    Slot* slot = Find(id);
    if (!slot) return false;
    // No separate finite check is needed: NaN fails the comparison and infinity exceeds the limit,
    // which Create requires to be finite.
    if (!(radius > 0.0f && radius <= settings.maxAgentRadius)) {
        Report("nav agent radius " + math::NumberText(radius) + " m refused: it must be in (0, " +
               math::NumberText(settings.maxAgentRadius) + "]");
        return false;
    }
    AgentParams p = slot->params;
    p.radius = radius;
    return ApplyParams(*slot, p);
}

bool Crowd::SetParams(AgentId id, const AgentParams& params) {
    Slot* slot = Find(id);
    if (!slot) return false;
    if (const std::string why = CheckParams(params); !why.empty()) {
        Report("nav agent parameters refused: " + why);
        return false;
    }
    return ApplyParams(*slot, params);
}

std::optional<AgentParams> Crowd::Params(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return std::nullopt;
    return slot->params;
}

// True only for a path that reaches its target; for one that ends short of it, GetMoveState gives
// Partial.
bool Crowd::HasPath(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return false;
    const dtCrowdAgent* agent = crowd->getAgent(slot->crowdIndex);
    return agent->targetState == DT_CROWDAGENT_TARGET_VALID && !agent->partial;
}

bool Crowd::IsPathPending(AgentId id) const {
    const Slot* slot = Find(id);
    return slot && IsPending(crowd->getAgent(slot->crowdIndex)->targetState);
}

// Returns 0 for an unknown id or an agent without a target, and infinity while the path is
// pending, has failed, or the agent is moving by velocity. Callers that test for arrival must
// therefore rule out the 0 of an agent with no target.
float Crowd::RemainingDistance(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return 0.0f;
    const dtCrowdAgent* agent = crowd->getAgent(slot->crowdIndex);
    if (agent->targetState == DT_CROWDAGENT_TARGET_NONE) return 0.0f;
    if (agent->targetState != DT_CROWDAGENT_TARGET_VALID) return std::numeric_limits<float>::infinity();
    // The agent itself only keeps its next few corners, so the corridor is walked afresh.
    const dtPathCorridor& corridor = agent->corridor;
    float corners[kMaxStraightPath * 3];
    int count = 0;
    if (dtStatusFailed(crowd->getNavMeshQuery()->findStraightPath(
            agent->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), corners, nullptr,
            nullptr, &count, kMaxStraightPath)) ||
        count == 0)
        return dtVdist(agent->npos, corridor.getTarget());
    // Adds up the legs from corner to corner. An agent at (0, 0, 0) with corners (0, 0, 0), (3, 0,
    // 4) and (3, 0, 10) gets 0 + 5 + 6 = 11. If the query above fails, the straight-line distance
    // stands in.
    float sum = dtVdist(agent->npos, corners);
    for (int i = 1; i < count; ++i) sum += dtVdist(&corners[3 * (i - 1)], &corners[3 * i]);
    return sum;
}

MoveState Crowd::GetMoveState(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return MoveState::None;
    const dtCrowdAgent* agent = crowd->getAgent(slot->crowdIndex);
    switch (agent->targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
            return agent->partial ? MoveState::Partial : MoveState::Complete;
        case DT_CROWDAGENT_TARGET_FAILED:
            return MoveState::Failed;
        case DT_CROWDAGENT_TARGET_VELOCITY:
            return MoveState::Velocity;
        case DT_CROWDAGENT_TARGET_NONE:
            return MoveState::None;
        default:
            return IsPending(agent->targetState) ? MoveState::Pending : MoveState::None;
    }
}

// Cheaper than RemainingDistance because it sums the corners Detour already holds. Those cover
// only the next stretch, so the result is the length of the whole path only when `reachesEnd`
// comes back true.
float Crowd::CornerDistance(AgentId id, bool* reachesEnd) const {
    if (reachesEnd) *reachesEnd = false;
    const Slot* slot = Find(id);
    if (!slot) return 0.0f;
    const dtCrowdAgent* agent = crowd->getAgent(slot->crowdIndex);
    const unsigned char state = agent->targetState;
    if (state != DT_CROWDAGENT_TARGET_VALID && !IsPending(state)) return 0.0f;
    if (agent->ncorners == 0) {
        // The corners are found in Update; before the first one the agent only knows its target.
        return dtVdist(agent->npos, agent->corridor.getTarget());
    }
    float sum = dtVdist(agent->npos, agent->cornerVerts);
    for (int i = 1; i < agent->ncorners; ++i)
        sum += dtVdist(&agent->cornerVerts[3 * (i - 1)], &agent->cornerVerts[3 * i]);
    // The early return above guarantees at least one corner, so the last index is valid.
    if (reachesEnd) *reachesEnd = (agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    return sum;
}

// Reads the corridor's own target. For a partial path this is where the walk will end, while
// Destination still gives the point that was asked for.
std::optional<math::Vector3> Crowd::PathEnd(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return std::nullopt;
    const dtCrowdAgent* agent = crowd->getAgent(slot->crowdIndex);
    if (agent->targetState != DT_CROWDAGENT_TARGET_VALID && !IsPending(agent->targetState))
        return std::nullopt;
    const float* p = agent->corridor.getTarget();
    return math::Vector3{p[0], p[1], p[2]};
}

// Clears only Detour's path; the stored destination survives, so a later Resume or Warp can
// request it again. Use ForgetDestination to drop it for good.
bool Crowd::ClearPath(AgentId id, bool isStoppingDead) {
    Slot* slot = Find(id);
    if (!slot) return false;
    crowd->resetMoveTarget(slot->crowdIndex);
    if (isStoppingDead) {
        dtCrowdAgent* agent = crowd->getEditableAgent(slot->crowdIndex);
        dtVset(agent->vel, 0.0f, 0.0f, 0.0f);
        dtVset(agent->dvel, 0.0f, 0.0f, 0.0f);
        dtVset(agent->nvel, 0.0f, 0.0f, 0.0f);
    }
    return true;
}

// Replaces path following with a fixed velocity in Detour and leaves the stored destination
// untouched. Stopped agents refuse it until Resume.
bool Crowd::MoveAtVelocity(AgentId id, const math::Vector3& velocity) {
    Slot* slot = Find(id);
    if (!slot || slot->isStopped || !IsFinite(velocity)) return false;
    return crowd->requestMoveVelocity(slot->crowdIndex, &velocity.x);
}

// An unknown id gives the origin, which is also a possible position, so check IsAgent where the
// difference matters.
math::Vector3 Crowd::Position(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return math::Vector3(0.0f);
    const float* p = crowd->getAgent(slot->crowdIndex)->npos;
    return {p[0], p[1], p[2]};
}

math::Vector3 Crowd::Velocity(AgentId id) const {
    const Slot* slot = Find(id);
    if (!slot) return math::Vector3(0.0f);
    const float* v = crowd->getAgent(slot->crowdIndex)->vel;
    return {v[0], v[1], v[2]};
}

bool Crowd::Warp(AgentId id, const math::Vector3& position) {
    Slot* slot = Find(id);
    if (!slot || !IsFinite(position)) return false;
    // The library has no teleport: the agent is re-added, which also resets its corridor. Check the
    // mesh first so that a refused warp leaves the agent where it was.
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(crowd->getNavMeshQuery()->findNearestPoly(&position.x, &settings.searchExtents.x,
                                                                 crowd->getFilter(0), &ref, nearest)) ||
        ref == 0)
        return false;
    // Read before the removal, because the position lives in the Detour agent that is about to go.
    const math::Vector3 old = Position(id);
    crowd->removeAgent(slot->crowdIndex);
    // Place writes the new Detour index into the same slot, so the caller's id stays valid across
    // the warp.
    const bool isWarped = Place({nearest[0], nearest[1], nearest[2]}, slot->params, *slot);
    if (!isWarped && !Place(old, slot->params, *slot)) {
        // Not reachable in practice: the slot just freed takes the agent back.
        Report("nav agent lost while warping to " + Describe(position));
        slot->isActive = false;
        return false;
    }
    // Re-adding dropped the path, so it is requested again from wherever the agent now stands,
    // even when it was put back at its old position.
    if (slot->hasTarget && !slot->isStopped)
        crowd->requestMoveTarget(slot->crowdIndex, slot->targetRef, &slot->target.x);
    // False here means that the agent is still in the crowd, back at its old position.
    return isWarped;
}

// Does work only when the count crosses the limit; on all other updates it returns at once. A
// count equal to the limit is still a small crowd.
void Crowd::AdaptAvoidance(int agents) {
    const bool large = agents > kLargeCrowd;
    if (large == isLargeCrowd) return;
    isLargeCrowd = large;
    // The library's own sampling for every crowd a level has; a large one refines fewer times.
    dtObstacleAvoidanceParams params = *crowd->getObstacleAvoidanceParams(0);
    // Taking the smaller value means a large crowd never refines more than before: a stored depth
    // of 5 becomes 2, while a depth of 1 stays 1.
    params.adaptiveDepth =
        large ? std::min(fullAvoidanceDepth, kLargeCrowdAvoidanceDepth) : fullAvoidanceDepth;
    crowd->setObstacleAvoidanceParams(0, &params);
    // Back to a small crowd, every agent samples as its parameters say again.
    if (!large)
        for (Slot& slot : slots)
            if (slot.isActive) ApplyParams(slot, slot.params);
}

void Crowd::SkipIdleAvoidance() {
    // An agent with nothing to walk to wants to stand: in a large crowd it is pushed aside by others
    // but no longer samples velocities of its own to dodge them.
    for (const Slot& slot : slots) {
        if (!slot.isActive) continue;
        dtCrowdAgent* agent = crowd->getEditableAgent(slot.crowdIndex);
        // Starts from the flags the stored parameters call for, not the current ones, so an agent
        // that has been given a target since the last update regains sampling.
        const unsigned char wanted = ToDetour(slot.params).updateFlags;
        const bool idle = slot.isStopped || agent->targetState == DT_CROWDAGENT_TARGET_NONE;
        // Changes only Detour's copy. Params still reports what the caller set, and AdaptAvoidance
        // restores the flags from it when the crowd shrinks.
        agent->params.updateFlags =
            idle ? static_cast<unsigned char>(wanted & ~DT_CROWD_OBSTACLE_AVOIDANCE) : wanted;
    }
}

// Ignores a step that is zero, negative, NaN or infinite. The avoidance settings come first
// because Detour reads them while choosing velocities in this same step.
void Crowd::Update(float deltaTime) {
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return;
    AdaptAvoidance(AgentCount());
    if (isLargeCrowd) SkipIdleAvoidance();
    crowd->update(deltaTime, nullptr);
}

}  // namespace nav
