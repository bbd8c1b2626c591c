#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/math/Math.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/BakeSettings.h"
#include "platform/nav/ErrorSink.h"
#include "platform/nav/NavPath.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace nav {

/// Half size of the box, metres, searched for the mesh around a point handed to a query: wide enough
/// to reach out of the band kept clear along walls, tall enough for a point taken at a character's
/// middle rather than its feet.
inline const math::Vector3 kSearchExtents{1.0f, 2.0f, 1.0f};

/// Empty when `settings` can be baked with; otherwise one line naming the first setting out of range
/// (by its field name in BakeSettings) and why. Bake runs the same check.
std::string CheckBakeSettings(const BakeSettings& settings);

/// A baked navigation mesh (one tile) and its queries. Metres throughout.
///
/// Made by `Bake` and owned by value: moving it keeps the underlying mesh where it is, so a `Crowd`
/// made on it stays valid, but the mesh must outlive every crowd made on it. The queries share one
/// search state, so use one mesh from one thread at a time (the main thread in the game).
class NavMesh {
public:
    /// Bakes `input` with `settings`. Pure: may run on a worker thread. On failure reports one line
    /// naming the failed step through `errors` and returns nothing. Costs around 0.1-0.2 s for a
    /// 100 x 100 m level at the default cell size on a desktop; a phone is 2-4 times slower.
    static std::optional<NavMesh> Bake(const BakeInput& input, const BakeSettings& settings,
                                       const ErrorSink& errors);

    /// The baked tile as the library lays it out, to be kept and read back by FromTile (NavMeshCache).
    std::vector<unsigned char> Tile() const;
    /// A mesh from bytes that Tile gave for a bake with `settings`; nothing when they do not hold a
    /// whole tile of this build's layout.
    static std::optional<NavMesh> FromTile(const std::vector<unsigned char>& tile,
                                           const BakeSettings& settings);

    /// Moving hands over the mesh without moving it in memory (crowds made on it stay valid).
    NavMesh(NavMesh&&) noexcept;
    /// As the move constructor; the mesh held before is freed, so no crowd may still use it.
    NavMesh& operator=(NavMesh&&) noexcept;
    /// Frees the mesh; every crowd made on it must be gone by then.
    ~NavMesh();

    /// True when `point` lies over a mesh polygon (not just near one) and within `tolerance` metres
    /// above or below its surface. Points in the band kept clear along walls and ledges are off the
    /// mesh; a point on the mesh's outline (within 5 mm), where agents sliding along walls stand, is on
    /// it. The surface sits up to one cell height above the floor it was baked from.
    bool IsOnMesh(const math::Vector3& point, float tolerance) const;

    /// The nearest point on the mesh inside the box of `halfExtents` (metres) around `point`; a point
    /// over a polygon and no higher or lower than the agent's step height snaps straight down or up.
    std::optional<math::Vector3> FindNearest(const math::Vector3& point,
                                             const math::Vector3& halfExtents = kSearchExtents) const;

    /// Shortest path from `from` to `to`, each first snapped to the mesh within `halfExtents`. An
    /// unreachable goal gives a Partial path ending as near to it as the start's island allows. At
    /// most 256 polygons are searched along the way; a longer path comes back Partial.
    NavPath FindPath(const math::Vector3& from, const math::Vector3& to,
                     const math::Vector3& halfExtents = kSearchExtents) const;

    /// Moves from `from` towards `to` along the mesh surface, sliding along walls instead of passing
    /// them, and returns where the move ends, on the surface (its height follows the floor). `from` is
    /// snapped to the mesh within kSearchExtents first; nothing when it has no mesh nearby. Long moves
    /// are split into steps of at most 0.5 m, since each step only searches the polygons around it.
    /// For the player's scripted run, once per frame.
    std::optional<math::Vector3> MoveAlongSurface(const math::Vector3& from, const math::Vector3& to) const;

    /// Number of polygons, for diagnostics and benchmarks.
    int PolygonCount() const;
    /// The settings the mesh was baked with.
    const BakeSettings& Settings() const { return settings; }
    /// The library's mesh, for benchmarks and tools that call the library beside this wrapper.
    /// Owned by this object.
    const dtNavMesh* DetourMesh() const { return mesh.get(); }

private:
    friend class Crowd;
    struct FreeMesh {
        void operator()(dtNavMesh* mesh) const;
    };
    struct FreeQuery {
        void operator()(dtNavMeshQuery* query) const;
    };

    NavMesh() = default;
    dtNavMesh* Detour() const { return mesh.get(); }
    /// Takes `data` (allocated by the library) as the mesh's one tile and sets up the queries, or says
    /// why it is refused (the data is freed either way).
    engine::Result<void> Adopt(unsigned char* data, int size);

    std::unique_ptr<dtNavMesh, FreeMesh> mesh;
    std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
    BakeSettings settings;
    int polygonCount = 0;
};

}  // namespace nav
