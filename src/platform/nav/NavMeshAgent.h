#pragma once
#include <limits>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/FieldProblem.h"
#include "platform/math/Math.h"
#include "platform/nav/AgentParams.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavPath.h"

namespace engine {
class TypeRegistry;
}

namespace nav {

class NavService;

/// Walks its object over the scene's navigation mesh: a crowd agent of the world's NavService that
/// moves the object's transform. Metres, seconds, degrees.
///
/// It joins the crowd when it becomes enabled on an active object (installing the service if need
/// be), snapped onto the mesh when the object stands within 1 m across and 2 m up or down of it, and
/// the object is moved onto the snapped point (plus `baseOffset`). With no mesh in reach, or no mesh
/// at all, it stays off the mesh: IsOnNavMesh is false, one log line names the object and the reason,
/// SetDestination refuses and the object does not move. It leaves the crowd when disabled,
/// deactivated or destroyed, forgetting its destination; `isStopped` and the fields are kept. When the
/// scene's mesh is rebaked, every agent is placed anew where its object stands and heads on for its
/// destination.
///
/// Each frame, in the Navigation step (after Update and the timed sequences, before LateUpdate), the
/// crowd advances by the scaled frame time and every agent on the mesh sets its object's position
/// (and while walking, with `updateRotation`, turns it towards the way it moves, upright; a stopped
/// or arrived agent leaves the rotation alone). A time scale of 0 freezes it. Changes to the public
/// fields are picked up at the next step; a value out of range is refused with one log line and the
/// last good value stays. Moving the object's transform from game code puts the agent there, as Warp
/// does, so an agent's object should not sit under a moving parent.
///
/// Path states: SetDestination asks for a path; while the search runs (PathPending, a few frames) the
/// agent already walks a first rough path. HasPath is true from SetDestination until the agent
/// arrives, is stopped, or the search fails; a path towards an unreachable point (PathStatus Partial)
/// counts as one. Arrival: within `stoppingDistance` (at least 0.1 m) of the end of a finished path,
/// the path is dropped; the destination is kept.
class NavMeshAgent : public engine::Component {
public:
    /// Top speed, m/s, >= 0. 0 holds the agent in place while it keeps its path.
    float speed = 3.5f;
    /// Largest change of velocity, m/s², >= 0.
    float acceleration = 8.0f;
    /// Fastest turn of the object's yaw while moving, degrees per second, >= 0 (with updateRotation).
    float angularSpeed = 120.0f;
    /// Body radius, > 0 and at most the crowd's CrowdSettings::maxAgentRadius (1 m by default). Agents
    /// keep this far from each other; walls keep the radius the mesh was baked with.
    float radius = 0.5f;
    /// Body height, > 0.
    float height = 2.0f;
    /// How near the end of its path the agent counts as arrived, >= 0.
    float stoppingDistance = 0.0f;
    /// True: the agent slows down on its final approach and brakes at its acceleration on arrival.
    /// False: it keeps its speed to the end and stops dead there.
    bool autoBraking = true;
    /// True: the step turns the object's yaw towards the direction of motion.
    bool updateRotation = true;
    /// Height of the object's origin above the mesh surface the agent stands on, metres.
    float baseOffset = 0.0f;

    /// Sends the agent to `position`, snapped onto the mesh within 1 m across and 2 m up or down, and
    /// remembers it as the destination. A stopped agent only remembers it until `SetStopped(false)`.
    /// False, and nothing changes, when the agent is not on the mesh (one log line) or the point has no
    /// mesh in reach.
    bool SetDestination(const math::Vector3& position);
    /// The remembered destination (on the mesh), or the object's position when there is none.
    math::Vector3 Destination() const;
    /// True while a destination is remembered (from SetDestination until ResetPath or leaving the crowd).
    bool HasDestination() const;
    /// Drops the path and the destination; the agent brakes to a stand.
    void ResetPath();

    /// True while stopped: the agent stands, and neither SetDestination nor the step moves it.
    bool IsStopped() const { return isStopped; }
    /// Stopping halts the agent at once (velocity zero, path dropped, destination kept); resuming
    /// searches a path afresh to the remembered destination. Allowed off the mesh: the flag holds when
    /// the agent joins.
    void SetStopped(bool stopped);

    /// True while the agent follows a path to its destination (see the class comment).
    bool HasPath() const;
    /// True while the path search is queued or running.
    bool PathPending() const;
    /// Complete or Partial for the path being followed once its search has finished (Partial: the
    /// destination cannot be reached and the path ends as near as it gets); Invalid while the search
    /// runs, after it failed, and with no path.
    PathStatus GetPathStatus() const;
    /// True while the agent is in the crowd, on the mesh.
    bool IsOnNavMesh() const;
    /// Distance left to the end of the path, metres: along the path while one is followed; infinity
    /// while the search runs or after it failed; the straight distance to the destination while
    /// stopped or after arrival; 0 with no destination or off the mesh.
    float RemainingDistance() const;
    /// Moves the agent at once to `position` (snapped onto the mesh), at rest, and its object with it;
    /// an agent off the mesh joins there. An agent with a destination and not stopped heads for it
    /// again. False, and nothing moves, when there is no mesh in reach.
    bool Warp(const math::Vector3& position);
    /// Velocity, m/s; zero off the mesh.
    math::Vector3 Velocity() const;
    /// The agent's id in the service's crowd (NavService::GetCrowd), -1 off the mesh. For diagnostics.
    AgentId CrowdId() const { return crowdId; }

    /// Empty when the fields are in range; otherwise the field at fault and why. Scene data with such
    /// a problem fails to load.
    engine::FieldProblem Problem() const;

    /// Registers the type as "NavMeshAgent" with its nine fields.
    static void Register(engine::TypeRegistry& types);

    ~NavMeshAgent() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavService;

    /// How the agent's current walk stands, beyond what the crowd keeps.
    enum class Leg {
        None,       ///< no walk under way
        Following,  ///< following a path (or waiting for one)
        FinalDash,  ///< without auto-braking: the last straight stretch at full speed
        Arrived,    ///< reached the end of its path; the path was dropped
    };

    AgentParams Params() const;
    /// The service the agent is registered with; an enabled agent on an active object that is not
    /// registered yet (asked before its own OnEnable ran) joins here. Null while disabled.
    NavService* Live() const;
    /// Where the object's origin puts the agent on the mesh: its position less `baseOffset`.
    math::Vector3 MeshPoint() const;
    /// The crowd's move state, or None off the mesh.
    MoveState CrowdState() const;
    std::string Path() const;

    // Owned by NavService while the agent is registered with it.
    NavService* service = nullptr;
    AgentId crowdId = -1;
    bool isStopped = false;
    bool hasDestination = false;
    math::Vector3 destination{0.0f};
    Leg leg = Leg::None;
    /// Where the current path ends (the destination, or the reachable point nearest it), its kind, and
    /// for the final dash the ground direction it runs in.
    math::Vector3 pathEnd{0.0f};
    bool isPathPartial = false;
    math::Vector3 dashDirection{0.0f};
    /// The position last written to the transform; a different one means game code moved it.
    math::Vector3 lastWritten{0.0f};
    /// The parameters the crowd has now, and the last refused set (reported once).
    AgentParams applied;
    AgentParams refused;
    bool hasRefused = false;
};

}  // namespace nav
