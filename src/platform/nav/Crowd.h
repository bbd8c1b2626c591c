#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/nav/AgentParams.h"
#include "platform/nav/CrowdSettings.h"
#include "platform/nav/ErrorSink.h"
#include "platform/nav/NavMesh.h"

class dtCrowd;

namespace nav {

/// Where an agent's move request stands.
enum class MoveState {
    None,      ///< No move request: standing (no destination, stopped, or its path was cleared).
    Pending,   ///< The path search is queued or running; the agent walks a first rough path meanwhile.
    Complete,  ///< Following a path that reaches the destination.
    Partial,   ///< Following a path towards an unreachable destination, ending as near as it gets.
    Failed,    ///< The search found no path at all; the agent stands.
    Velocity,  ///< Moving at a velocity asked for with MoveAtVelocity, with no path.
};

/// Identifies one agent of one crowd. Removing an agent retires its id: a stale id is refused by
/// every call (getters give their documented empty value) and never reaches a later agent.
using AgentId = int;

/// Agents walking on one navigation mesh, steering round each other. Metres, seconds.
///
/// The crowd keeps a pointer to the mesh, which must outlive it. `Update` moves every agent; the game
/// calls it once per frame after the behaviours' updates. One thread.
///
/// A new destination is searched over a few frames (IsPathPending) before HasPath turns true; the
/// agent starts walking at once along a first rough path meanwhile. There is no arrival event: near its
/// destination an agent slows with the distance left, so test arrival with RemainingDistance or the
/// distance to Destination against a tolerance. HasPath stays true after arrival until Stop or a new
/// destination.
class Crowd {
public:
    /// Makes a crowd on `mesh`. `errors` receives one line per failure of this call and of the crowd's
    /// later calls (kept by value). Nothing when the settings are out of range.
    static std::optional<Crowd> Create(const NavMesh& mesh, const CrowdSettings& settings, ErrorSink errors);

    /// Moving keeps every agent and id.
    Crowd(Crowd&&) noexcept;
    /// As the move constructor; the agents of the crowd replaced are gone.
    Crowd& operator=(Crowd&&) noexcept;
    /// Removes every agent.
    ~Crowd();

    /// Adds an agent at `position`, snapped onto the mesh within `CrowdSettings::searchExtents`.
    /// Fails, with one line through the sink, when the crowd is full, the parameters are out of range
    /// or there is no mesh in reach; a failed spawn leaves nothing behind. The agent starts standing,
    /// with no destination and not stopped.
    std::optional<AgentId> AddAgent(const math::Vector3& position, const AgentParams& params);
    /// Removes the agent and retires its id. False for an unknown id.
    bool RemoveAgent(AgentId id);
    /// True while `id` names an agent of this crowd.
    bool IsAgent(AgentId id) const;
    /// Agents now in the crowd.
    int AgentCount() const;
    /// The crowd's capacity, fixed at creation.
    int MaxAgents() const { return static_cast<int>(slots.size()); }
    /// The limits the crowd was made with.
    const CrowdSettings& Settings() const { return settings; }

    /// Sends the agent to `point`, snapped onto the mesh within `CrowdSettings::searchExtents`, and
    /// remembers it as the destination. A stopped agent only remembers it, until Resume. False, and
    /// nothing changes, for an unknown id or a point with no mesh in reach.
    bool SetDestination(AgentId id, const math::Vector3& point);
    /// The remembered destination, on the mesh; nothing before the first SetDestination.
    std::optional<math::Vector3> Destination(AgentId id) const;
    /// Stops the agent dead: drops its path and zeroes its velocity. It keeps its destination, and
    /// other agents can still push it.
    bool Stop(AgentId id);
    /// Drops the path and the remembered destination; the agent brakes to a stand at its acceleration.
    bool ForgetDestination(AgentId id);
    /// Lets a stopped agent walk again towards its remembered destination (searching its path afresh).
    /// Also allowed when not stopped; then it only re-requests the path.
    bool Resume(AgentId id);
    /// True between Stop and Resume.
    bool IsStopped(AgentId id) const;

    /// Top speed, m/s, >= 0; 0 holds the agent in place while it keeps its path. Takes effect at the
    /// next Update; the agent changes speed no faster than its acceleration.
    bool SetSpeed(AgentId id, float speed);
    /// Largest change of velocity, m/s², >= 0.
    bool SetAcceleration(AgentId id, float acceleration);
    /// Body radius, metres, in (0, CrowdSettings::maxAgentRadius].
    bool SetRadius(AgentId id, float radius);
    /// All parameters at once; refused as a whole, with one line through the sink, when any is out of
    /// the ranges AddAgent accepts.
    bool SetParams(AgentId id, const AgentParams& params);
    /// The agent's current parameters.
    std::optional<AgentParams> Params(AgentId id) const;

    /// True when the agent holds a finished path that reaches its destination (not a partial path
    /// towards an unreachable one, not while the search is pending, not when stopped).
    bool HasPath(AgentId id) const;
    /// True while the agent's path search is queued or running.
    bool IsPathPending(AgentId id) const;
    /// Distance left along the path, metres: 0 with no path (no destination, or stopped), infinity while
    /// pending or when the search failed. For a partial path, the distance to where it ends.
    float RemainingDistance(AgentId id) const;
    /// Where the agent's move request stands; None for an unknown id.
    MoveState GetMoveState(AgentId id) const;
    /// Distance, metres, from the agent through the next few corners of its path (at most 4, kept by
    /// the crowd at each Update; cheap). `reachesEnd`, when given, says whether the last of them is the
    /// path's end, so that the sum is the whole distance left. 0, and false, with no path.
    float CornerDistance(AgentId id, bool* reachesEnd = nullptr) const;
    /// The point the current path ends at: the destination, or for a partial path the reachable point
    /// nearest to it. Nothing while no path is followed or pending.
    std::optional<math::Vector3> PathEnd(AgentId id) const;
    /// Drops the agent's path as on arrival, keeping its destination and its stopped flag: the next
    /// SetDestination or Resume sends it on. With `isStoppingDead` its velocity is zeroed; otherwise it
    /// brakes at its acceleration.
    bool ClearPath(AgentId id, bool isStoppingDead);
    /// Moves the agent at `velocity` (m/s, along the mesh surface, steered round others like a path)
    /// until the next SetDestination, Resume, Stop or ClearPath. Keeps the remembered destination.
    /// False for an unknown or stopped agent or a velocity that is not finite.
    bool MoveAtVelocity(AgentId id, const math::Vector3& velocity);

    /// Position on the mesh surface, metres; the zero vector for an unknown id.
    math::Vector3 Position(AgentId id) const;
    /// Velocity, m/s; the zero vector for an unknown id.
    math::Vector3 Velocity(AgentId id) const;
    /// Moves the agent at once to `position` (snapped onto the mesh), at rest; an agent with a
    /// destination and not stopped then heads for it again. False, and the agent stays, when there is
    /// no mesh in reach.
    bool Warp(AgentId id, const math::Vector3& position);

    /// Advances every agent by `deltaTime` seconds; nothing for a step of 0 or less. Costs about
    /// 0.2 ms for 40 agents on a desktop. A crowd of more than `kLargeCrowd` agents samples fewer
    /// velocities when avoiding others, and an agent of it that is stopped or has no destination does
    /// not sample at all (others still push it aside), so its cost grows more slowly than its size; a
    /// smaller crowd always moves with the full sampling.
    void Update(float deltaTime);

    /// Agents beyond which the crowd avoids with the cheaper sampling.
    static constexpr int kLargeCrowd = 128;

private:
    struct FreeCrowd {
        void operator()(dtCrowd* crowd) const;
    };
    struct Slot {
        bool isActive = false;
        int generation = 0;
        int crowdIndex = -1;
        AgentParams params;
        bool isStopped = false;
        bool hasTarget = false;
        std::uint32_t targetRef = 0;
        math::Vector3 target{0.0f};
    };
    /// Whether the cheaper sampling is in use, and the library's own refinement count.
    bool isLargeCrowd = false;
    unsigned char fullAvoidanceDepth = 0;

    Crowd() = default;
    /// Sets the velocity sampling for a crowd of `agents` (full, or cheaper past kLargeCrowd).
    void AdaptAvoidance(int agents);
    /// In a large crowd: no avoidance sampling for agents that are stopped or have no destination.
    void SkipIdleAvoidance();
    Slot* Find(AgentId id);
    const Slot* Find(AgentId id) const;
    AgentId IdOf(int slot) const;
    bool Place(const math::Vector3& position, const AgentParams& params, Slot& slot);
    bool ApplyParams(Slot& slot, const AgentParams& params);
    /// Empty when `params` are in range, otherwise why not.
    std::string CheckParams(const AgentParams& params) const;
    void Report(const std::string& line) const;

    std::unique_ptr<dtCrowd, FreeCrowd> crowd;
    std::vector<Slot> slots;
    CrowdSettings settings;
    ErrorSink errors;
};

}  // namespace nav
