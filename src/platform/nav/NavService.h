#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/math/Math.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/BakeSettings.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/CrowdSettings.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"

namespace engine {
class Scene;
}

namespace nav {

class NavMeshAgent;

/// The navigation of one world: the running scene's navigation mesh, the crowd on it and the
/// NavMeshAgent components walking in it. A world service (Install / Of); main thread only.
///
/// Baking. The mesh is baked from the triangles that the geometry source gives (the application sets
/// it; the level colliders, say) with the service's default BakeSettings, over which a NavMeshSettings
/// component of the running scene writes its values. The scene is baked at the first need after it
/// became the running scene: the first agent that joins, the first query, or else the Navigation step
/// of the first frame. A bake made before that frame's step (during the scene's activation) is checked
/// once more in that step, since objects activated later may add geometry; when the triangles or the
/// settings changed, the mesh is baked again and every agent placed anew. When a new scene gives the
/// very same triangles and settings as the last (a level restarted), the mesh is kept without a bake.
/// A scene whose geometry is empty has no mesh and says nothing; a failed bake (the source reports a
/// failure, bad triangles, settings out of range) writes one error line naming the scene and the
/// reason. Without a mesh every agent is off the mesh and every query finds nothing. The bake runs on
/// the main thread and costs about 0.1-0.2 s for a 100 x 100 m level on a desktop, at load time.
///
/// The frame step (FramePhase::Navigation: after Update and the timed sequences, before LateUpdate):
/// the crowd advances by the scaled frame time, cut into steps of at most 1/30 s, and every agent on
/// the mesh moves its object. Nothing moves at time scale 0.
class NavService : public engine::Service {
public:
    /// Fills `input` (world space, metres; it comes empty) with the running scene's walkable and
    /// blocking geometry. Returns false when it cannot: the scene then has no mesh and the failure is
    /// logged.
    using GeometrySource = std::function<bool(engine::World& world, BakeInput& input)>;

    explicit NavService(engine::World& world);
    /// Takes every agent off the mesh; they stay so until enabled again under a new service.
    ~NavService() override;
    NavService(const NavService&) = delete;
    NavService& operator=(const NavService&) = delete;

    /// The world's service, installed now if it was not; with a `source`, that becomes its geometry
    /// source.
    static NavService& Install(engine::World& world, GeometrySource source = {});
    /// The world's service, installed on first use (an agent that joins does this).
    static NavService& Of(engine::World& world);
    /// The world's service, or null when none was installed yet.
    static NavService* Find(const engine::World& world);

    // ---- set-up ----

    /// Where the triangles of each scene come from. Until one is set no scene has a mesh. Setting it
    /// makes the running scene's geometry be collected again at the next need.
    void SetGeometrySource(GeometrySource source);
    /// The settings used where the scene carries no NavMeshSettings (and for the values that component
    /// does not hold). Taken up at the next need, like a new source.
    void SetDefaultBakeSettings(const BakeSettings& settings);
    const BakeSettings& DefaultBakeSettings() const { return defaults; }
    /// The crowd's limits (default: 128 agents, radius up to 1 m). A change makes a new crowd at once,
    /// with every agent placed anew; agents beyond the new capacity stay off the mesh.
    void SetCrowdSettings(const CrowdSettings& settings);
    const CrowdSettings& GetCrowdSettings() const { return crowdSettings; }
    /// Keeps every baked mesh in `folder` (NavMeshCache) and reads it back, instead of baking, for a
    /// scene whose triangles and settings hash the same. Empty: no cache (the default).
    void SetMeshCache(const std::string& folder);

    // ---- the mesh ----

    /// Collects the running scene's geometry again now and bakes when it or the settings changed since
    /// the last bake (or when the last one failed with other input). True when there is a mesh after.
    bool Rebake();
    /// True when the running scene has a mesh (baking it first if it is due).
    bool HasMesh();
    /// The running scene's mesh (baked first if due), or null. Valid until the next bake.
    const NavMesh* Mesh();
    /// The crowd on the mesh, or null; for diagnostics and benchmarks. Valid until the next bake.
    Crowd* GetCrowd() { return crowd ? &*crowd : nullptr; }
    /// Why the running scene has no mesh ("no geometry source is set", the bake's failure line, ...);
    /// empty while it has one.
    const std::string& MeshProblem() const { return meshProblem; }
    /// Bakes done so far (a kept mesh or one read from the mesh cache does not count).
    int BakeCount() const { return bakeCount; }
    /// Meshes read from the mesh cache so far.
    int CacheHitCount() const { return cacheHitCount; }

    // ---- queries ----

    /// The point on the mesh nearest to `position` within `maxDistance` metres (> 0), written to `out`
    /// when given. False when there is none, or no mesh; a `maxDistance` that is not a positive number
    /// is refused with an error line.
    bool SamplePosition(const math::Vector3& position, float maxDistance, math::Vector3* out = nullptr);
    /// Moves from `from` towards `to` along the mesh surface, sliding along walls instead of passing
    /// them, and returns where the mover ends, on the surface. `from` is snapped onto the mesh within
    /// 1 m across and 2 m up or down first. Nothing when there is no mesh there. For the player's
    /// scripted run, once per frame with that frame's step.
    std::optional<math::Vector3> MoveAlongSurface(const math::Vector3& from, const math::Vector3& to);

    // ---- agents ----

    /// Agents registered now, on the mesh or not: every enabled NavMeshAgent on an active object.
    int AgentCount() const { return static_cast<int>(agents.size()); }
    /// The frame's navigation step. Run by the world in FramePhase::Navigation; tests may call it.
    void Step();

private:
    friend class NavMeshAgent;

    /// Identifies the running scene a mesh was made for.
    struct SceneKey {
        const engine::Scene* scene = nullptr;
        std::string name;
        int buildIndex = -1;
        bool operator==(const SceneKey&) const = default;
    };
    /// Everything one bake is made from, kept to tell whether a later bake would change anything.
    struct BakeSource {
        bool isCollected = false;
        bool isOk = false;
        bool isError = false;
        std::string problem;
        BakeInput input;
        BakeSettings settings;
        std::string settingsPath;
        bool operator==(const BakeSource&) const = default;
    };

    // Called by NavMeshAgent.
    void Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const math::Vector3& position);
    void SetStopped(NavMeshAgent& agent, bool stopped);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const math::Vector3& position);

    void EnsureCurrent(bool isFrameStep);
    void Rebuild();
    BakeSource Collect();
    void MakeCrowd();
    void DropCrowd();
    bool Place(NavMeshAgent& agent, const math::Vector3& meshPoint);
    void Unplace(NavMeshAgent& agent);
    void ReportAgent(const NavMeshAgent& agent, const std::string& problem);
    std::string TakeCrowdLine();

    // The per-frame work on one agent.
    void FollowTransform(NavMeshAgent& agent);
    void ApplyParams(NavMeshAgent& agent);
    void Steer(NavMeshAgent& agent);
    void CheckArrival(NavMeshAgent& agent);
    void WriteTransform(NavMeshAgent& agent, float deltaTime);

    engine::World& world;
    int hookId = 0;
    GeometrySource source;
    BakeSettings defaults;
    CrowdSettings crowdSettings;
    SceneKey sceneKey;
    bool hasScene = false;
    bool isStale = false;
    bool isProvisional = false;
    BakeSource baked;
    std::string meshProblem = "no geometry source is set";
    int bakeCount = 0;
    int cacheHitCount = 0;
    std::optional<NavMeshCache> cache;
    // The crowd is declared after the mesh: it must go first.
    std::optional<NavMesh> mesh;
    std::optional<Crowd> crowd;
    std::string crowdLine;
    /// Registered agents, in the order they joined.
    std::vector<NavMeshAgent*> agents;
};

}  // namespace nav
