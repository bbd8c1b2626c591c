/*
 * Bakes a navigation mesh for the world's active scene and moves registered agents over it with a
 * crowd. Queries, joining agents and the frame step go through EnsureCurrent, which calls Rebuild
 * when the scene or the inputs changed; Rebuild compares freshly collected input with the last one
 * and replaces mesh and crowd only on a difference. An agent's crowdId is valid only for the
 * present crowd, so dropping the crowd resets the ids before Place adds the agents again. Within a
 * frame, game-made moves and changed parameters go into the crowd first, then the crowd is
 * stepped, and last the positions go back to the transforms.
 */
#include "platform/nav/NavService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/math/NumberText.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"

namespace nav {

namespace {

// Longest crowd step; a longer frame (a high time scale) is cut into steps of this, since the
// crowd's steering overshoots corners and neighbours on long steps.
constexpr float kMaxSubstep = 1.0f / 30.0f;
// Beyond this many steps a frame's steps grow longer instead.
constexpr int kMaxSubsteps = 8;
// The least distance from the end of a path that counts as arrived, metres.
constexpr float kArriveTolerance = 0.1f;
// A transform further than this from where the step left it was moved by game code, metres.
constexpr float kMovedSlack = 1e-3f;
// Below this ground speed, m/s, the object keeps its facing (pushes and the last creep of braking).
constexpr float kTurnMinSpeed = 0.1f;
// The crowd slows an agent down within this many radii of its path's end.
constexpr float kSlowDownRadii = 2.0f;

using math::IsFinite;

// Leaves height out, so an agent on a slope is measured by its horizontal way to the end.
float GroundDistance(const math::Vector3& a, const math::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Text for log lines, with two decimals; snprintf cuts a longer text at the buffer's size instead
// of writing past it.
std::string Describe(const math::Vector3& p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buffer;
}

}  // namespace

// The hook captures `this`, so it must not outlive the service; the destructor removes it by
// hookId.
NavService::NavService(engine::World& world) : world(world) {
    crowdSettings.maxAgents = 128;
    hookId = world.AddFrameHook(engine::FramePhase::Navigation, [this] { Step(); });
}

NavService::~NavService() {
    world.RemoveFrameHook(hookId);
    // Agents may outlive the service. Clearing their pointer keeps them from calling into it, and
    // the reset id and leg keep nothing of the crowd that goes with it.
    for (NavMeshAgent* agent : agents) {
        agent->service = nullptr;
        agent->crowdId = -1;
        agent->leg = NavMeshAgent::Leg::None;
    }
    agents.clear();
    crowd.reset();
}

NavService& NavService::Install(engine::World& world, GeometrySource source) {
    NavService* service = world.GetService<NavService>();
    if (!service) service = &world.SetService(std::make_unique<NavService>(world));
    // An empty source leaves the present one in place, which is why Of can call Install freely
    // without causing a new collection.
    if (source) service->SetGeometrySource(std::move(source));
    return *service;
}

NavService& NavService::Of(engine::World& world) {
    return Install(world);
}

NavService* NavService::Find(const engine::World& world) {
    return world.GetService<NavService>();
}

// ---------------------------------------------------------------- set-up

void NavService::SetGeometrySource(GeometrySource s) {
    source = std::move(s);
    // Only marks the mesh as due. Several set-up calls in a row therefore cost one collection,
    // made by the next EnsureCurrent or Rebake.
    isStale = true;
}

void NavService::SetDefaultBakeSettings(const BakeSettings& settings) {
    defaults = settings;
    isStale = true;
}

void NavService::SetMeshCache(const std::string& folder) {
    // Does not mark the mesh stale: the current one stays, and the new folder is used from the
    // next bake on.
    if (folder.empty())
        cache.reset();
    else
        cache.emplace(folder);
}

void NavService::SetCrowdSettings(const CrowdSettings& settings) {
    crowdSettings = settings;
    // Without a mesh there is nothing to build a crowd on; the stored settings are picked up by
    // MakeCrowd after the next successful bake.
    if (!mesh) return;
    DropCrowd();
    MakeCrowd();
    // Placing follows the order of joining, so when the new capacity is too small the agents that
    // joined last are the ones left out.
    for (size_t i = 0; i < agents.size(); ++i) Place(*agents[i], agents[i]->MeshPoint());
}

// ---------------------------------------------------------------- the mesh

void NavService::EnsureCurrent(bool isFrameStep) {
    const engine::Scene& scene = world.ActiveScene();
    // Compared in place: queries come here every call, and a key copy would allocate.
    const bool isSameScene = hasScene && sceneKey.scene == &scene &&
                             sceneKey.buildIndex == scene.BuildIndex() && sceneKey.name == scene.Name();
    if (!isSameScene || isStale) {
        // The key and flags are set before Rebuild runs: it puts the scene name in its messages,
        // and a geometry source that queries this service finds nothing due and does not start a
        // second rebuild.
        hasScene = true;
        sceneKey = SceneKey{&scene, scene.Name(), scene.BuildIndex()};
        isStale = false;
        // Outside the frame step the scene may still be activating: objects woken after this one can
        // add geometry, so the first frame step looks again.
        isProvisional = !isFrameStep;
        Rebuild();
    } else if (isFrameStep && isProvisional) {
        // The second look costs a collection, but no bake when the input is unchanged, because
        // Rebuild then returns early.
        isProvisional = false;
        Rebuild();
    }
}

bool NavService::Rebake() {
    const engine::Scene& scene = world.ActiveScene();
    sceneKey = SceneKey{&scene, scene.Name(), scene.BuildIndex()};
    hasScene = true;
    isStale = false;
    // An explicit rebake counts as final: the next frame step does not collect again unless the
    // scene changes or something marks the mesh stale.
    isProvisional = false;
    Rebuild();
    return mesh.has_value();
}

bool NavService::HasMesh() {
    EnsureCurrent(false);
    return mesh.has_value();
}

const NavMesh* NavService::Mesh() {
    EnsureCurrent(false);
    return mesh ? &*mesh : nullptr;
}

// Gathers the input without touching the mesh or crowd, so that Rebuild can compare before it
// discards. There are three outcomes: isOk, isError for a source that failed, and neither when no
// source is set, which is not logged as an error.
NavService::BakeSource NavService::Collect() {
    BakeSource out;
    out.isCollected = true;
    out.settings = defaults;
    // The running scene's own settings win over a survivor's.
    const NavMeshSettings* chosen = nullptr;
    for (const NavMeshSettings* s : world.FindObjectsOfType<NavMeshSettings>(true)) {
        if (s->gameObject().GetScene() == &world.ActiveScene()) {
            chosen = s;
            break;
        }
        // Remembers the first settings found outside the active scene as a fallback; the loop goes
        // on, since one from the active scene may still follow.
        if (!chosen) chosen = s;
    }
    if (chosen) {
        out.settings = chosen->Apply(defaults);
        out.settingsPath = chosen->gameObject().Path();
    }
    if (!source) {
        out.problem = "no geometry source is set";
        return out;
    }
    bool isOk = false;
    try {
        // If the source throws, this assignment does not happen and isOk stays false, so
        // exceptions and a returned false share the failure path below.
        isOk = source(world, out.input);
    } catch (const std::exception& e) {
        out.problem = std::string("the geometry source failed: ") + e.what();
    } catch (...) {
        out.problem = "the geometry source failed";
    }
    // The general text is used only when no exception has already given a more exact reason.
    if (!isOk && out.problem.empty()) {
        out.problem = "the geometry source reported a failure";
    }
    if (!isOk) {
        out.isError = true;
        // Drops half-filled geometry. Two failures with the same reason and settings then compare
        // equal, and Rebuild logs the failure once instead of at each attempt.
        out.input = {};
        return out;
    }
    out.isOk = true;
    return out;
}

void NavService::Rebuild() {
    // Collected before anything is dropped, so an equal result leaves the mesh, the crowd and the
    // agents' paths untouched.
    BakeSource next = Collect();
    // Same triangles and settings as the mesh (or the failure) already here: nothing to do.
    if (baked.isCollected && next == baked) return;
    // The crowd is built on the mesh, so it has to go before the mesh does.
    DropCrowd();
    mesh.reset();
    // Kept for failures too; the next Rebuild compares against it and does not retry a bake that
    // would get the same input.
    baked = std::move(next);

    const std::string where = "nav: no navigation mesh for scene \"" + sceneKey.name + "\": ";
    if (!baked.isOk) {
        // The reason is kept for MeshProblem either way; a scene that merely has no source writes
        // no error line here.
        meshProblem = baked.problem;
        if (baked.isError) world.log.Error(where + meshProblem);
    } else if (baked.input.indices.empty()) {
        meshProblem = "the scene has no level geometry";
    } else {
        std::string line;
        // The 0 is a filler for the case without a cache, where the key is not used.
        const std::uint64_t key = cache ? NavMeshCache::Key(baked.input, baked.settings) : 0;
        std::optional<NavMesh> made = cache ? cache->Find(key, baked.settings) : std::nullopt;
        const bool fromCache = made.has_value();
        if (!fromCache) {
            // The callback overwrites `line`, so the last message of the bake is what ends up as
            // the reason for a failure.
            made = NavMesh::Bake(baked.input, baked.settings,
                                 [&line](std::string_view l) { line = std::string(l); });
            // Only a fresh bake is written; a mesh that came from the cache is on disk already.
            if (made && cache) cache->Keep(key, *made);
        }
        if (!made) {
            meshProblem = line.empty() ? "the bake failed" : line;
            if (!baked.settingsPath.empty())
                meshProblem += " (bake settings from \"" + baked.settingsPath + "\")";
            world.log.Error(where + meshProblem);
        } else {
            mesh = std::move(made);
            ++(fromCache ? cacheHitCount : bakeCount);
            // Cleared before MakeCrowd, which may store a problem of its own.
            meshProblem.clear();
            MakeCrowd();
        }
    }
    // Runs without a mesh as well: Place then reports each agent as off the mesh, with meshProblem
    // as the reason.
    for (size_t i = 0; i < agents.size(); ++i) Place(*agents[i], agents[i]->MeshPoint());
}

void NavService::MakeCrowd() {
    // Needs a mesh. The callback stores the crowd's latest message in crowdLine, where
    // TakeCrowdLine picks it up after a refused call.
    crowd =
        Crowd::Create(*mesh, crowdSettings, [this](std::string_view line) { crowdLine = std::string(line); });
    // The mesh stays when the crowd cannot be made, so SamplePosition and MoveAlongSurface, which
    // check only the mesh, go on working.
    if (!crowd) {
        meshProblem = "no crowd: " + TakeCrowdLine();
        world.log.Error("nav: scene \"" + sceneKey.name + "\" has " + meshProblem);
    }
}

// Leaves hasDestination, destination and isStopped alone; Place uses them to take up the walk in
// the next crowd.
void NavService::DropCrowd() {
    for (NavMeshAgent* agent : agents) {
        agent->crowdId = -1;
        agent->leg = NavMeshAgent::Leg::None;
    }
    crowd.reset();
}

std::string NavService::TakeCrowdLine() {
    std::string line = std::move(crowdLine);
    // A moved-from string has no specified content, so it is emptied explicitly; otherwise an old
    // message could be reported for a later refusal.
    crowdLine.clear();
    // The crowd names the point itself; the caller names the agent.
    static constexpr std::string_view kNotAdded = "not added: ";
    // Cuts everything up to and including the marker: "agent not added: too wide" becomes "too
    // wide".
    if (const size_t at = line.find(kNotAdded); at != std::string::npos) line.erase(0, at + kNotAdded.size());
    return line.empty() ? "no reason given" : line;
}

void NavService::ReportAgent(const NavMeshAgent& agent, const std::string& problem) {
    world.log.Error("nav: agent \"" + agent.Path() + "\" " + problem);
}

// ---------------------------------------------------------------- queries

bool NavService::SamplePosition(const math::Vector3& position, float maxDistance, math::Vector3* out) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // refused too.
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance)) {
        world.log.Error("nav: SamplePosition needs a maxDistance > 0 (got " + math::NumberText(maxDistance) +
                        ")");
        return false;
    }
    if (!IsFinite(position)) return false;
    EnsureCurrent(false);
    if (!mesh) return false;
    const std::optional<math::Vector3> nearest = mesh->FindNearest(position, math::Vector3(maxDistance));
    // The search reach is given per axis, so a result can lie beyond the radius: with maxDistance
    // 2, a point 1.5 m off in both x and z is about 2.12 m away and is refused.
    if (!nearest || glm::distance(*nearest, position) > maxDistance) return false;
    if (out) *out = *nearest;
    return true;
}

std::optional<math::Vector3> NavService::MoveAlongSurface(const math::Vector3& from,
                                                          const math::Vector3& to) {
    EnsureCurrent(false);
    if (!mesh) return std::nullopt;
    return mesh->MoveAlongSurface(from, to);
}

// ---------------------------------------------------------------- agents

void NavService::Join(NavMeshAgent& agent) {
    if (agent.service == this) return;
    // Bake first: a bake places the registered agents itself, and this one must be placed once.
    EnsureCurrent(false);
    agent.service = this;
    agent.crowdId = -1;
    agent.hasDestination = false;
    agent.leg = NavMeshAgent::Leg::None;
    // Registered before Place and whatever its result, so an agent that finds no mesh now is tried
    // again at the next rebuild.
    agents.push_back(&agent);
    Place(agent, agent.MeshPoint());
}

void NavService::Leave(NavMeshAgent& agent) {
    // Covers an agent that has not joined, or whose service was destroyed and cleared its pointer.
    if (agent.service != this) return;
    Unplace(agent);
    agent.hasDestination = false;
    agent.service = nullptr;
    std::erase(agents, &agent);
}

// Expects an agent without a place in the current crowd: crowdId is overwritten, and an earlier
// entry would be left behind with nobody to remove it. On failure the agent stays registered with
// its destination kept.
bool NavService::Place(NavMeshAgent& agent, const math::Vector3& meshPoint) {
    if (!crowd) {
        ReportAgent(agent, "is not on the navigation mesh: there is none (" +
                               (meshProblem.empty() ? std::string("no crowd") : meshProblem) + ")");
        return false;
    }
    const AgentParams params = agent.Params();
    const std::optional<AgentId> id = crowd->AddAgent(meshPoint, params);
    if (!id) {
        ReportAgent(agent,
                    "is not on the navigation mesh at " + Describe(meshPoint) + ": " + TakeCrowdLine());
        return false;
    }
    agent.crowdId = *id;
    // Recorded so that ApplyParams does nothing until the agent's values differ from these.
    agent.applied = params;
    agent.hasRefused = false;
    agent.leg = NavMeshAgent::Leg::None;
    // The new crowd entry knows nothing of an earlier stop, so the flag is carried over.
    if (agent.isStopped) crowd->Stop(*id);
    if (agent.hasDestination) {
        // After a rebake the destination may no longer be on the mesh.
        if (crowd->SetDestination(*id, agent.destination)) {
            // Stores the point the crowd reports back, which need not be the one asked for.
            agent.destination = *crowd->Destination(*id);
            if (!agent.isStopped) agent.leg = NavMeshAgent::Leg::Following;
        } else {
            agent.hasDestination = false;
        }
    }
    // A time of 0 moves the object without turning it. The call also sets lastWritten, without
    // which the next FollowTransform would take this move for one by game code.
    WriteTransform(agent, 0.0f);
    return true;
}

void NavService::Unplace(NavMeshAgent& agent) {
    if (agent.crowdId >= 0 && crowd) crowd->RemoveAgent(agent.crowdId);
    // The destination survives, so a later Warp back onto the mesh resumes the walk; Leave clears
    // it itself.
    agent.crowdId = -1;
    agent.leg = NavMeshAgent::Leg::None;
}

bool NavService::SetDestination(NavMeshAgent& agent, const math::Vector3& position) {
    if (agent.crowdId < 0 || !crowd) {
        ReportAgent(agent, "cannot take a destination: it is not on the navigation mesh");
        return false;
    }
    // A refusal returns before the fields change, so the agent's recorded destination and leg stay
    // as they were.
    if (!crowd->SetDestination(agent.crowdId, position)) return false;
    agent.hasDestination = true;
    agent.destination = *crowd->Destination(agent.crowdId);
    // A stopped agent takes the destination but does not set off until SetStopped(false).
    agent.leg = agent.isStopped ? NavMeshAgent::Leg::None : NavMeshAgent::Leg::Following;
    return true;
}

void NavService::SetStopped(NavMeshAgent& agent, bool stopped) {
    const bool was = agent.isStopped;
    agent.isStopped = stopped;
    // Off the mesh the flag alone is recorded; Place applies it once the agent gets into a crowd.
    if (agent.crowdId < 0 || !crowd) return;
    if (stopped) {
        crowd->Stop(agent.crowdId);
        agent.leg = NavMeshAgent::Leg::None;
    } else if (was) {
        // Reached only on a change from stopped to moving. Clearing the flag twice therefore does
        // not throw an arrived or dashing agent back to Following.
        crowd->Resume(agent.crowdId);
        agent.leg = agent.hasDestination ? NavMeshAgent::Leg::Following : NavMeshAgent::Leg::None;
    }
}

void NavService::ResetPath(NavMeshAgent& agent) {
    // isStopped is not touched: an agent that was stopped still is after its path is forgotten.
    agent.hasDestination = false;
    agent.leg = NavMeshAgent::Leg::None;
    if (agent.crowdId >= 0 && crowd) crowd->ForgetDestination(agent.crowdId);
}

bool NavService::Warp(NavMeshAgent& agent, const math::Vector3& position) {
    if (!IsFinite(position)) {
        ReportAgent(agent, "cannot warp: the position is not finite");
        return false;
    }
    // For an agent off the mesh, a warp is a new attempt to place it.
    if (agent.crowdId < 0 || !crowd) return Place(agent, position);
    if (!crowd->Warp(agent.crowdId, position)) return false;
    // The new position makes an earlier arrival or dash meaningless, so the agent follows its
    // destination afresh.
    agent.leg =
        agent.hasDestination && !agent.isStopped ? NavMeshAgent::Leg::Following : NavMeshAgent::Leg::None;
    WriteTransform(agent, 0.0f);
    return true;
}

// ---------------------------------------------------------------- the frame step

void NavService::Step() {
    // Comes before the time check, so a mesh that is due is baked even while time stands still.
    EnsureCurrent(true);
    if (!crowd) return;
    const float dt = world.time.DeltaTime();
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;

    // Indexes, not iterators: nothing here calls game code, but a log sink might.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& agent = *agents[i];
        if (agent.crowdId >= 0) FollowTransform(agent);
        // The id is tested again because FollowTransform may just have taken the agent off the
        // mesh.
        if (agent.crowdId >= 0) ApplyParams(agent);
    }
    // The small subtraction keeps rounding from adding a step when dt is a whole multiple. A frame
    // of 0.1 s gives ceil(2.9999) = 3 steps; one of 0.5 s would need 15, is held to 8, and each
    // step becomes 0.0625 s.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-4f)), 1, kMaxSubsteps);
    const float step = dt / static_cast<float>(steps);
    for (int s = 0; s < steps; ++s) {
        // Steer goes before the update because it sets the velocity for that step; arrival is
        // checked after it, on the new positions, so that an agent can arrive in the middle of a
        // long frame.
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->crowdId >= 0) Steer(*agents[i]);
        crowd->Update(step);
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->crowdId >= 0) CheckArrival(*agents[i]);
    }
    for (size_t i = 0; i < agents.size(); ++i)
        if (agents[i]->crowdId >= 0) WriteTransform(*agents[i], dt);
}

void NavService::FollowTransform(NavMeshAgent& agent) {
    const math::Vector3 now = agent.transform().Position();
    // Compared with the position read back after the last write. A non-finite position fails the
    // test and goes on to be taken off the mesh below.
    if (IsFinite(now) && glm::distance(now, agent.lastWritten) <= kMovedSlack) return;
    // Game code moved the object: the agent goes with it, as with a warp.
    const math::Vector3 point = agent.MeshPoint();
    if (IsFinite(point) && crowd->Warp(agent.crowdId, point)) {
        agent.leg =
            agent.hasDestination && !agent.isStopped ? NavMeshAgent::Leg::Following : NavMeshAgent::Leg::None;
        return;
    }
    // With its id gone the agent is skipped by later steps, so the message appears once and not
    // per frame.
    Unplace(agent);
    ReportAgent(agent, "left the navigation mesh: its object was moved to " + Describe(now) +
                           ", which has no mesh in reach");
}

void NavService::ApplyParams(NavMeshAgent& agent) {
    const AgentParams params = agent.Params();
    // Refused values are remembered as well, so a bad setting that stays in place is tried and
    // logged once instead of each frame.
    if (params == agent.applied || (agent.hasRefused && params == agent.refused)) return;
    if (crowd->SetParams(agent.crowdId, params)) {
        agent.applied = params;
        agent.hasRefused = false;
        return;
    }
    agent.refused = params;
    agent.hasRefused = true;
    std::string why = TakeCrowdLine();
    static constexpr std::string_view kRefused = "refused: ";
    if (const size_t at = why.find(kRefused); at != std::string::npos) why.erase(0, at + kRefused.size());
    ReportAgent(agent, "keeps its last good settings: " + why);
}

void NavService::Steer(NavMeshAgent& agent) {
    if (agent.isStopped) return;
    const AgentId id = agent.crowdId;
    // With autoBraking the crowd's own slowing at the end is wanted, so the agent stays in
    // Following until it arrives.
    if (agent.leg == NavMeshAgent::Leg::Following && !agent.autoBraking) {
        const MoveState state = crowd->GetMoveState(id);
        if (state == MoveState::Complete || state == MoveState::Partial) {
            bool reachesEnd = false;
            // If the way along the corners is under 1 cm longer than the straight line, no bend is
            // left. With 1.50 m along and 1.30 m straight a corner remains, and the crowd goes on
            // steering. For a radius of 0.5 m the dash can start within 1 m of the end.
            const float along = crowd->CornerDistance(id, &reachesEnd);
            const std::optional<math::Vector3> end = crowd->PathEnd(id);
            const math::Vector3 position = crowd->Position(id);
            // The crowd eases in over the last two radii before the end; without braking the agent
            // runs that stretch itself, in a straight line when the end is the only corner left.
            if (reachesEnd && end &&
                GroundDistance(position, *end) <= kSlowDownRadii * agent.applied.radius &&
                along - glm::distance(position, *end) < 0.01f) {
                math::Vector3 direction = *end - position;
                direction.y = 0.0f;
                const float length = glm::length(direction);
                // Standing on the end gives no direction to normalize; the agent stays in
                // Following and CheckArrival finishes it.
                if (length > 1e-4f) {
                    agent.leg = NavMeshAgent::Leg::FinalDash;
                    agent.pathEnd = *end;
                    agent.isPathPartial = state == MoveState::Partial;
                    // Fixed for the whole dash: CheckArrival needs the original heading to tell
                    // that the end was passed.
                    agent.dashDirection = direction / length;
                }
            }
        }
    }
    if (agent.leg == NavMeshAgent::Leg::FinalDash) {
        // Aimed anew in each step, since other agents may have pushed this one off the line. This
        // block also runs in the step that starts the dash.
        math::Vector3 direction = agent.pathEnd - crowd->Position(id);
        direction.y = 0.0f;
        const float length = glm::length(direction);
        if (length > 1e-4f) crowd->MoveAtVelocity(id, direction / length * agent.applied.speed);
    }
}

void NavService::CheckArrival(NavMeshAgent& agent) {
    if (agent.isStopped) return;
    const AgentId id = agent.crowdId;
    // A stoppingDistance of 0.5 is used as it is, while 0, a negative value or NaN gives 0.1.
    const float tolerance =
        std::max(std::isfinite(agent.stoppingDistance) ? agent.stoppingDistance : 0.0f, kArriveTolerance);
    if (agent.leg == NavMeshAgent::Leg::Following) {
        const MoveState state = crowd->GetMoveState(id);
        if (state != MoveState::Complete && state != MoveState::Partial) return;
        bool reachesEnd = false;
        const float left = crowd->CornerDistance(id, &reachesEnd);
        // The distance counts only when it spans the path to its end; otherwise a near corner
        // could pass for the goal.
        if (!reachesEnd || left > tolerance) return;
        agent.pathEnd = crowd->PathEnd(id).value_or(crowd->Position(id));
        agent.isPathPartial = state == MoveState::Partial;
    } else if (agent.leg == NavMeshAgent::Leg::FinalDash) {
        const math::Vector3 position = crowd->Position(id);
        math::Vector3 left = agent.pathEnd - position;
        left.y = 0.0f;
        // A fast agent can jump over the tolerance in one step: at 10 m/s and 1/30 s it moves 0.33
        // m. With the end at x = 5, a dash along +x and the agent at 5.2, the dot product is -0.2,
        // so it has arrived.
        const bool isPassed = glm::dot(left, agent.dashDirection) <= 0.0f;
        if (!isPassed && glm::length(left) > tolerance) return;
    } else {
        return;
    }
    crowd->ClearPath(id, !agent.autoBraking);
    // hasDestination stays set, so a later Warp or a new placement makes the agent walk to the
    // same goal again.
    agent.leg = NavMeshAgent::Leg::Arrived;
}

void NavService::WriteTransform(NavMeshAgent& agent, float deltaTime) {
    engine::Transform& t = agent.transform();
    const float offset = std::isfinite(agent.baseOffset) ? agent.baseOffset : 0.0f;
    t.SetPosition(crowd->Position(agent.crowdId) + math::Vector3(0.0f, offset, 0.0f));
    // Read back from the transform rather than reusing the computed value, so that a rounding
    // difference in storing it is not taken for a move.
    agent.lastWritten = t.Position();
    if (!agent.updateRotation || !(deltaTime > 0.0f)) return;
    // Only a walk turns the body: pushes from others and braking after arrival leave the facing
    // to whoever set it (a stopped guard turning to a target).
    const bool isWalking = !agent.isStopped && (agent.leg == NavMeshAgent::Leg::Following ||
                                                agent.leg == NavMeshAgent::Leg::FinalDash);
    if (!isWalking) return;
    math::Vector3 velocity = crowd->Velocity(agent.crowdId);
    // Without the vertical part the body turns towards its ground heading and does not tilt on
    // slopes.
    velocity.y = 0.0f;
    const float speed = glm::length(velocity);
    if (speed < kTurnMinSpeed) return;
    // A negative or non-finite angularSpeed means no turning. Otherwise the turn is limited per
    // frame: 120 per second over 0.05 s allows 6.
    const float turn = std::isfinite(agent.angularSpeed) ? std::max(agent.angularSpeed, 0.0f) : 0.0f;
    t.SetRotation(math::RotateTowards(t.Rotation(), math::LookRotation(velocity / speed), turn * deltaTime));
}

}  // namespace nav
