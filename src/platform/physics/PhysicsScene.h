#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/math/Math.h"
#include "platform/physics/BodyDesc.h"
#include "platform/physics/BodyHit.h"
#include "platform/physics/QueryOptions.h"

class btCollisionWorld;

namespace physics {

/// The collision world of one game world: bodies with a shape, a pose, a layer and a trigger flag, and
/// the queries the game asks of them. It answers queries only; nothing moves by itself and there is
/// no contact response. Owned by its game world and used on the main thread only (not thread-safe).
///
/// Bodies are named by a caller-chosen BodyId. Every change is visible to the very next query: the
/// scene keeps the collision library's bounds current itself, so callers only set poses.
///
/// Errors (unknown id, duplicate id, a bad shape, layer or pose, non-finite query input) never throw:
/// a change fails (its result carries the line) and a query gives an empty answer, and either reports
/// one line through the error sink. Degenerate
/// but meaningful queries (zero direction, zero distance, empty mask) just find nothing.
///
/// Query rules shared by RaycastAll, Raycast, SphereCastAll and Linecast:
/// - hits are sorted by distance, nearest first (ties by body id), one hit per body (the nearest, so a
///   ray through a shared mesh edge reports the mesh once);
/// - a body is a candidate when its layer bit is set in `layerMask`, it is enabled, and `options` do
///   not exclude it (triggers, the ignored body and its IgnoreCollision partners);
/// - a ray that starts inside a box, sphere or capsule does not hit that body at all, neither where it
///   starts nor where it leaves; mesh triangles are hit from either side;
/// - a sphere cast that starts touching or overlapping a body reports it at distance 0 only when it
///   moves into the body; moving away or sideways, or starting wholly inside a box, reports nothing
///   for that body. Use OverlapSphere for what is touching now.
class PhysicsScene {
public:
    /// Receives one line per error. An empty sink writes the line to standard error.
    using ErrorSink = std::function<void(std::string_view)>;

    explicit PhysicsScene(ErrorSink errors = {});
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // ---- bodies ----

    /// Adds a body. Fails (one error line) when `id` is already used or `desc` has a bad shape,
    /// a layer outside 0..31 or a non-finite pose. A mesh's bounding tree is built here, once.
    engine::Result<void> AddBody(BodyId id, BodyDesc desc);
    /// Removes a body and every IgnoreCollision pair it was part of. Fails for an unknown id.
    engine::Result<void> RemoveBody(BodyId id);
    bool HasBody(BodyId id) const;
    std::size_t BodyCount() const;
    /// The body's current settings, or null for an unknown id. The pointer is valid until the body is
    /// changed or removed.
    const BodyDesc* FindBody(BodyId id) const;

    /// Moves a body; the next query finds it at its new place only.
    engine::Result<void> SetPose(BodyId id, const Pose& pose);
    /// Replaces a body's shape (a crouching capsule, a resized box). A new mesh rebuilds its tree.
    engine::Result<void> SetShape(BodyId id, Shape shape);
    /// Moves a body to another layer, 0..31.
    engine::Result<void> SetLayer(BodyId id, int layer);
    engine::Result<void> SetTrigger(BodyId id, bool isTrigger);
    /// A disabled body keeps its settings and pairs but is found by no query until enabled again.
    engine::Result<void> SetEnabled(BodyId id, bool isEnabled);

    /// Pairs (or unpairs, with ignore false) two bodies so that a query made from one of them (its
    /// QueryOptions::ignoreBody) skips the other. The pair is symmetric and lasts until undone or until
    /// either body is removed; it changes nothing for queries that name neither body. Fails for an
    /// unknown id or a == b.
    engine::Result<void> IgnoreCollision(BodyId a, BodyId b, bool ignore = true);
    /// True when a and b are paired by IgnoreCollision.
    bool IsCollisionIgnored(BodyId a, BodyId b) const;

    // ---- queries ----

    /// Every candidate body along the ray from `origin` in `direction` (normalised here) up to
    /// `maxDistance` metres (cut to kMaxQueryDistance), nearest first.
    std::vector<BodyHit> RaycastAll(const math::Vector3& origin, const math::Vector3& direction,
                                    float maxDistance, std::uint32_t layerMask,
                                    const QueryOptions& options = {}) const;

    /// RaycastAll for a caller that walks the hits and stops at the first one `ends` accepts: the hits
    /// nearest first up to and including that one (every hit when it accepts none), exactly as
    /// RaycastAll lists them. Bodies whose bounds lie wholly beyond the nearest accepted hit are never
    /// shape-tested, so a long ray costs what lies in front of its first real hit. `ends` must judge
    /// a hit by its body alone and may be called more than once for one body. A caller that can
    /// decide nothing from hits beyond `endsBy` metres gives it: the list then stops there too, and
    /// what lies beyond is never tested. The ray keeps its full length either way, so the hits listed
    /// are those of RaycastAll to the last bit.
    std::vector<BodyHit> RaycastUntil(const math::Vector3& origin, const math::Vector3& direction,
                                      float maxDistance, std::uint32_t layerMask,
                                      const std::function<bool(const BodyHit&)>& ends,
                                      const QueryOptions& options = {},
                                      float endsBy = std::numeric_limits<float>::infinity()) const;

    /// Every candidate body touched by a sphere of `radius` (> 0) metres whose centre moves from `origin`
    /// in `direction` for `maxDistance` metres, nearest first. A zero-length cast finds nothing.
    std::vector<BodyHit> SphereCastAll(const math::Vector3& origin, float radius,
                                       const math::Vector3& direction, float maxDistance,
                                       std::uint32_t layerMask, const QueryOptions& options = {}) const;

    /// The nearest candidate body along the ray from `origin` in `direction` (normalised here) up to
    /// `maxDistance` metres (cut to kMaxQueryDistance), if any. The library's tree walk does not shrink
    /// as nearer hits arrive, but bodies whose bounds begin beyond the nearest hit so far are not
    /// shape-tested.
    std::optional<BodyHit> Raycast(const math::Vector3& origin, const math::Vector3& direction,
                                   float maxDistance, std::uint32_t layerMask,
                                   const QueryOptions& options = {}) const;

    /// The nearest candidate body on the segment from `from` to `to` (cut to kMaxQueryDistance), if any;
    /// the hit's distance is measured from `from`. A segment of zero length hits nothing.
    std::optional<BodyHit> Linecast(const math::Vector3& from, const math::Vector3& to,
                                    std::uint32_t layerMask, const QueryOptions& options = {}) const;

    /// Every candidate body that a sphere at `center` with `radius` (> 0) metres touches or overlaps
    /// now, including bodies it lies wholly inside (meshes count as surfaces only). Each body once, in
    /// ascending id order.
    std::vector<BodyId> OverlapSphere(const math::Vector3& center, float radius, std::uint32_t layerMask,
                                      const QueryOptions& options = {}) const;

    /// Every candidate body that body `id` touches or overlaps now, as OverlapSphere does for a sphere,
    /// in ascending id order; `id` itself is never reported. Empty (with an error line) for an unknown
    /// id, empty for a disabled body. Two meshes never touch: the library has no mesh-mesh test.
    std::vector<BodyId> OverlapBody(BodyId id, std::uint32_t layerMask,
                                    const QueryOptions& options = {}) const;

    /// True when enabled bodies `a` and `b` touch or overlap now, by the same test OverlapBody makes
    /// of each candidate (bounds first, then the shapes), with no filter: the caller decides which
    /// pairs count. False for a disabled or unknown body, for a == b and for two meshes.
    bool Touches(BodyId a, BodyId b) const;
    /// The collision library's world, for benchmarks that time the bare library call beside ours.
    /// Adding, removing or moving objects through it breaks the scene's bookkeeping: read only.
    btCollisionWorld& CollisionWorld() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace physics
