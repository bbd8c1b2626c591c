#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/QuerySettings.h"
#include "platform/physics/RaycastHit.h"

namespace physics {

class Collider;

/// The collision queries of one world, over its collider components. A world service: the first
/// collider that is enabled installs it (or call Of); it owns the world's PhysicsScene and lives as
/// long as the world. Main thread only.
///
/// Colliders follow their transforms: every query first brings up to date the colliders under the
/// transforms that changed since the last query (the world lists them as they change), so a query made
/// right after a move or a layer change sees it, and its cost follows what moved, not how many
/// colliders there are. Changes of a collider's own settings (`isTrigger`, size, radius, centre) are
/// picked up once per frame, at the trigger check, or at once by Collider::Refresh; a mesh collider's
/// SetMesh refreshes it itself.
///
/// Query rules (RaycastAll, Raycast, SphereCastAll, Linecast, OverlapSphere):
/// - hits are sorted by distance, nearest first (equal distances by collider creation order), with
///   one hit per collider, its nearest;
/// - a collider is a candidate when it is enabled on an active object, its object's layer bit is set
///   in `layerMask`, and `settings` do not exclude it. Triggers are candidates by default; a cast
///   that must look through trigger volumes sets `settings.includeTriggers` to false;
/// - a ray that starts inside a box, sphere or capsule does not hit it; mesh triangles are hit from
///   both sides; a sphere cast that starts touching a collider reports it at distance 0 only when it
///   moves into it (use OverlapSphere for what touches now); zero-length casts find nothing;
/// - distances are cut to kMaxQueryDistance; non-finite input finds nothing and logs one line.
///
/// Trigger events: once per frame (the Navigation phase, after Update and the timed sequences have
/// moved things) every enabled trigger collider that is not a mesh is tested for overlap against
/// every enabled collider that is neither a trigger nor a mesh, not on the trigger's own object, and
/// not paired with it by IgnoreCollision. A pair in which neither side changed keeps its last answer:
/// a trigger that did not change is tested only against the colliders that did. Listeners (ITriggerListener)
/// on the trigger's object hear OnTriggerEnter when an overlap starts and OnTriggerExit when it ends; when a
/// collider that is inside a trigger leaves the queries (disabled, deactivated, destroyed), or the trigger
/// does, the exit is delivered at once, from inside that collider's OnDisable, so every enter is matched by
/// one exit while both sides exist. Listeners on an inactive object hear nothing (a trigger whose object is
/// deactivated forgets what was inside it and reports enters anew when it comes back).
class Physics : public engine::Service {
public:
    explicit Physics(engine::World& world);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    /// The world's physics service, installed on first use.
    static Physics& Of(engine::World& world);
    /// The world's physics service, or null when none was installed yet.
    static Physics* Find(const engine::World& world);

    // ---- queries ----

    /// Every candidate collider along the ray from `origin` in `direction` (any length, normalised
    /// here) up to `maxDistance` metres, nearest first.
    std::vector<RaycastHit> RaycastAll(const math::Vector3& origin, const math::Vector3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       std::uint32_t layerMask = kAllLayers,
                                       const QuerySettings& settings = {});

    /// RaycastAll for a caller that walks the hits and stops at the first one `ends` accepts: the hits
    /// nearest first up to and including that one (all of them when it accepts none), the same list
    /// RaycastAll starts with, at the cost of what lies in front of that hit. `ends` must judge a hit
    /// by its collider alone (it may be asked more than once for one collider). With `endsBy`, the
    /// list also stops at that many metres and nothing beyond is tested (PhysicsScene::RaycastUntil).
    std::vector<RaycastHit> RaycastUntil(const math::Vector3& origin, const math::Vector3& direction,
                                         float maxDistance, std::uint32_t layerMask,
                                         const std::function<bool(const RaycastHit&)>& ends,
                                         const QuerySettings& settings = {},
                                         float endsBy = std::numeric_limits<float>::infinity());

    /// The nearest candidate collider along the ray, written to `hit` when given. True when one was met.
    bool Raycast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                 std::uint32_t layerMask, RaycastHit* hit = nullptr, const QuerySettings& settings = {});

    /// Every candidate collider touched by a sphere of `radius` metres (> 0) whose centre moves from
    /// `origin` along `direction` for `maxDistance` metres, nearest first; a hit's distance is how far
    /// the centre travelled.
    std::vector<RaycastHit> SphereCastAll(const math::Vector3& origin, float radius,
                                          const math::Vector3& direction,
                                          float maxDistance = std::numeric_limits<float>::infinity(),
                                          std::uint32_t layerMask = kAllLayers,
                                          const QuerySettings& settings = {});

    /// True when a candidate collider lies on the segment from `from` to `to`; the nearest is written
    /// to `hit` when given (its distance measured from `from`).
    bool Linecast(const math::Vector3& from, const math::Vector3& to, std::uint32_t layerMask,
                  RaycastHit* hit = nullptr, const QuerySettings& settings = {});

    /// Every candidate collider that a sphere at `center` with `radius` metres (> 0) touches or
    /// overlaps now, including colliders it lies wholly inside (meshes count as surfaces only), in
    /// creation order. The pointers are valid for the calling step only.
    std::vector<Collider*> OverlapSphere(const math::Vector3& center, float radius,
                                         std::uint32_t layerMask = kAllLayers,
                                         const QuerySettings& settings = {});

    // ---- pairs ----

    /// Pairs (or unpairs) two colliders: a query made from one (QuerySettings::from) skips the other,
    /// and they raise no trigger events with each other. Symmetric; lasts while both exist, through
    /// disabling and enabling. Pairing a collider with itself is refused with an error line.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;

    // ---- upkeep ----

    /// Brings every enabled collider up to date with its transform and settings, changed or not. Every
    /// query brings the moved ones up to date itself; call this only before reading the PhysicsScene
    /// directly.
    void SyncTransforms();
    /// Runs the trigger check. Called once per frame by the world; tests may call it directly.
    void UpdateTriggers();

    /// The colliders that queries can find now (after SyncTransforms, so settings changed this frame
    /// count), in creation order. The
    /// pointers are valid for the calling step only.
    std::vector<Collider*> CollidersInQueries();

    /// The collision scene behind the colliders; a collider's BodyId is its InstanceId. Read only: its
    /// bodies belong to the colliders.
    const PhysicsScene& Scene() const { return scene; }

private:
    friend class Collider;

    struct TriggerEvent {
        engine::Ref<Collider> trigger;
        engine::Ref<Collider> other;
        bool isEnter = false;
    };

    // Called by Collider.
    void Attach(Collider& c);
    /// Takes `c` out of the queries; with `tell`, listeners hear the exits of its overlaps.
    void Detach(Collider& c, bool tell = true);
    void Forget(Collider& c, bool tell = true);
    void Sync(Collider& c);
    /// Syncs the colliders under the transforms the world listed as changed, and empties the list.
    void SyncMoved();
    /// Syncs the colliders whose own settings (shape, trigger flag) differ from their body's.
    void SyncSettings();
    void NoteTriggerChange(Collider& c);
    /// The trigger's overlaps now: all of them tested when it changed, else its last answer updated
    /// for the colliders that changed.
    std::vector<BodyId> OverlapsOf(Collider& trigger, const QueryOptions& options);
    bool CountsForTrigger(const Collider& trigger, const Collider& other) const;

    void Report(const Collider& c, std::string& last, const std::string& problem);
    void ApplyIgnorePairs(BodyId id);
    QueryOptions Options(const QuerySettings& settings) const;
    bool IsSkipped(const QuerySettings& settings, BodyId body) const;
    RaycastHit Translate(const BodyHit& hit) const;
    std::vector<RaycastHit> TranslateAll(const std::vector<BodyHit>& hits,
                                         const QuerySettings& settings) const;
    bool CanTrigger(const Collider& trigger) const;
    void Deliver(std::vector<TriggerEvent>& events);

    engine::World& world;
    PhysicsScene scene;
    int hookId = 0;
    /// Every collider with a body, by BodyId.
    std::unordered_map<BodyId, Collider*> bodies;
    /// Colliders enabled on active objects, ascending BodyId (= creation order).
    std::vector<Collider*> live;
    /// The same colliders by the transform they sit on.
    std::unordered_map<const engine::Transform*, std::vector<Collider*>> liveOn;
    /// Body ids of the colliders with changedForTriggers set.
    std::vector<BodyId> changedForTriggers;
    /// Scratch lists of SyncMoved, kept to spare allocations.
    std::vector<engine::Transform*> moved;
    std::vector<engine::Transform*> walk;
    /// IgnoreCollision pairs, both directions, kept here as well as in the scene so that a pair set
    /// before a collider first joins the queries reaches its body.
    std::unordered_map<BodyId, std::unordered_set<BodyId>> ignored;
};

}  // namespace physics
