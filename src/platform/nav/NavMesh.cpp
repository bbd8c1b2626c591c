/*
 * Turns triangle geometry into a walkable mesh with Recast, holds it as one Detour tile, and
 * answers point, path and surface-move queries on it. Bake builds the tile from triangles and
 * FromTile takes it from saved bytes; both end in Adopt, which hands the buffer to the mesh and
 * then creates the query object that reads it. The queries snap their input to a polygon first,
 * work on polygon references from there, and share one filter. They also share that one query
 * object, whose search state is overwritten by each search, so calls on one NavMesh must not
 * overlap.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace nav {

static_assert(sizeof(math::Vector3) == 3 * sizeof(float), "vertices are handed to Recast as float triples");

namespace {

// Size of the search's node pool. A path search that runs out of nodes still ends with a route to
// the closest polygon it reached, flagged partial.
constexpr int kQueryNodes = 2048;
// Bounds both the polygons of a route and the corners of the straight path drawn through them.
constexpr int kMaxPathPolys = 256;
// The last polygon stored is where the next step starts, so the list must be long enough to reach
// the polygon a step ends on.
constexpr int kMaxMoveVisited = 16;
// moveAlongSurface searches a circle of half the move and only a few dozen polygons, so longer moves
// are cut into steps this long.
constexpr float kMaxSurfaceStep = 0.5f;
// Bounds the work of a runaway move; past it the steps grow longer instead.
constexpr int kMaxSurfaceSteps = 1024;
// How far off a polygon's outline, metres, still counts as on it.
constexpr float kOutlineSlack = 0.005f;

// The base context drops every line; keep the last error so that a failed step can say why.
class BakeLog : public rcContext {
public:
    // Passing true turns logging on; with it off, rcContext never calls doLog and lastError would
    // stay empty.
    BakeLog() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Copies by length, with a negative length taken as 0. A later error replaces an earlier
        // one.
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len > 0 ? len : 0));
    }
};

// Recast's objects must go back through its own free functions. These deleters let unique_ptr do
// that on each early return in Bake.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

const dtQueryFilter& Filter() {
    // Walkable polygons carry flag 1 (set in Bake); the default filter accepts any non-zero flag.
    static const dtQueryFilter filter;
    return filter;
}

using math::IsFinite;

// A box with a zero or negative side is refused, not only a non-finite one.
bool IsValidExtents(const math::Vector3& e) {
    return IsFinite(e) && e.x > 0.0f && e.y > 0.0f && e.z > 0.0f;
}

math::Vector3 ToVector(const float* p) {
    return {p[0], p[1], p[2]};
}

// Arguments are doubles, so formats must use %g or %f even for counts; passing %d would be
// undefined. %g keeps six significant digits, so 1234567 prints as 1.23457e+06. Text past 255
// characters is cut.
std::string Format(const char* format, double a = 0, double b = 0, double c = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Names the first setting out of range, or returns empty.
std::string CheckSettings(const BakeSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    if (!positive(s.cellSize)) return Format("cellSize must be > 0 (got %g)", s.cellSize);
    if (!positive(s.cellHeight)) return Format("cellHeight must be > 0 (got %g)", s.cellHeight);
    if (!positive(s.agentHeight)) return Format("agentHeight must be > 0 (got %g)", s.agentHeight);
    if (!nonNegative(s.agentRadius)) return Format("agentRadius must be >= 0 (got %g)", s.agentRadius);
    if (!nonNegative(s.agentMaxClimb)) return Format("agentMaxClimb must be >= 0 (got %g)", s.agentMaxClimb);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // Staying below 90 keeps the cosine in Bake above zero, so vertical faces are never walkable.
    if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f))
        return Format("agentMaxSlope must be in [0, 90) degrees (got %g)", s.agentMaxSlope);
    if (s.regionMinSize < 0 || s.regionMergeSize < 0) return "region sizes must be >= 0";
    if (!nonNegative(s.edgeMaxLength)) return Format("edgeMaxLength must be >= 0 (got %g)", s.edgeMaxLength);
    if (!nonNegative(s.edgeMaxError)) return Format("edgeMaxError must be >= 0 (got %g)", s.edgeMaxError);
    if (!nonNegative(s.detailSampleDistance) || !nonNegative(s.detailSampleMaxError))
        return "detail sample settings must be >= 0";
    if (s.maxGridSide < 1) return Format("maxGridSide must be >= 1 (got %g)", s.maxGridSide);
    // Headroom is kept in 8 bits of cell heights, and Recast needs at least 3 of them.
    const float heightCells = s.agentHeight / s.cellHeight;
    // The slack matches the rounding in Bake: a ratio of 2.99995 passes here, and there
    // ceil(2.99985) gives the 3 cells needed. A height of 0.5 with cells of 0.2 gives 2.5 and is
    // refused.
    if (heightCells < 3.0f - 1e-4f || heightCells > 255.0f)
        return Format("agentHeight must span 3 to 255 cell heights (got %.1f)", heightCells);
    if (s.agentMaxClimb >= s.agentHeight) return "agentMaxClimb must be below agentHeight";
    return {};
}

// Empty when the triangles can be used. Passing also proves there is at least one vertex, since
// there is an index and it is in range; Bake relies on this when it takes the address of vertex 0.
std::string CheckInput(const BakeInput& in) {
    if (in.indices.size() % 3 != 0)
        return Format("index count %g is not a multiple of 3", static_cast<double>(in.indices.size()));
    if (in.indices.empty()) return "no triangles";
    const size_t nv = in.vertices.size();
    for (size_t i = 0; i < nv; ++i)
        if (!IsFinite(in.vertices[i])) return Format("vertex %g is not finite", static_cast<double>(i));
    for (size_t i = 0; i < in.indices.size(); ++i) {
        const int index = in.indices[i];
        // The sign is tested before the cast, because a negative index would turn into a huge
        // unsigned one. In the message i / 3 is the triangle: index position 7 belongs to triangle
        // 2.
        if (index < 0 || static_cast<size_t>(index) >= nv)
            return Format("triangle %g uses vertex %g of %g", static_cast<double>(i / 3), index,
                          static_cast<double>(nv));
    }
    return {};
}

}  // namespace

// The same check Bake starts with, usable before there is any geometry.
std::string CheckBakeSettings(const BakeSettings& settings) {
    return CheckSettings(settings);
}

void NavMesh::FreeMesh::operator()(dtNavMesh* m) const {
    dtFreeNavMesh(m);
}
void NavMesh::FreeQuery::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

// The query holds a raw pointer to the Detour mesh. Moving a NavMesh passes on the pointers but
// leaves both objects where they are on the heap, so that link stays valid.
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

// Runs the Recast stages in order, each feeding on the result of the one before. The first that
// fails sends a single line to `errors` and ends the bake; whatever was built by then is freed by
// its unique_ptr.
std::optional<NavMesh> NavMesh::Bake(const BakeInput& input, const BakeSettings& s, const ErrorSink& errors) {
    BakeLog log;
    // An empty `detail` means the step failed inside Recast, and the last logged error is used
    // instead. The sink is tested first because calling an empty std::function throws.
    auto fail = [&](const char* step, std::string detail) -> std::optional<NavMesh> {
        if (detail.empty()) detail = log.lastError.empty() ? "no reason given" : log.lastError;
        if (errors) errors("nav bake failed at " + std::string(step) + ": " + detail);
        return std::nullopt;
    };

    // Must come first: the code below divides by the cell sizes and indexes the vertices without
    // checking again.
    if (std::string why = CheckSettings(s); !why.empty()) return fail("settings", why);
    if (std::string why = CheckInput(input); !why.empty()) return fail("input", why);

    const float* verts = &input.vertices[0].x;
    const int nv = static_cast<int>(input.vertices.size());
    const int* tris = input.indices.data();
    const int nt = input.TriangleCount();

    rcConfig c{};
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentMaxSlope;
    // The small margins keep a value like 0.4 / 0.1 from rounding to the wrong side of a whole cell.
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch - 1e-4f));
    // Height and radius round up while climb rounds down, so the mesh never promises more room or
    // reach than the agent has. With cells of 0.2, a climb of 0.5 is 2.5 cells and becomes 2; with
    // cells of 0.3, a radius of 0.5 is 1.67 cells and becomes 2.
    c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch + 1e-4f));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs - 1e-4f));
    // Metres to whole cells, rounded down: 10 / 0.3 gives 33. At 0 Recast does not split long
    // edges.
    c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
    c.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square in cells, Recast wants an area: a side of 8 becomes
    // 64 cells.
    c.minRegionArea = s.regionMinSize * s.regionMinSize;
    c.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The setting counts cells and Recast takes metres: 6 cells of 0.3 become 1.8. Below 0.9 of a
    // cell it becomes 0, which turns the extra height sampling off.
    c.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : c.cs * s.detailSampleDistance;
    c.detailSampleMaxError = c.ch * s.detailSampleMaxError;
    // The bounds cover every vertex, even one that no triangle uses, so a single stray vertex can
    // widen the grid.
    rcCalcBounds(verts, nv, c.bmin, c.bmax);
    rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
    // Tested before the heightfield is created, because its memory grows with width times height.
    if (c.width > s.maxGridSide || c.height > s.maxGridSide)
        return fail("bounds",
                    Format("the input spans %g x %g cells, more than maxGridSide %g; check for stray "
                           "geometry far away or raise cellSize",
                           c.width, c.height, s.maxGridSide));

    // Walkability is decided here rather than by rcMarkWalkableTriangles, which only accepts faces
    // wound to point up (see BakeInput).
    std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
    // The upward share of a unit normal on the steepest allowed slope. With a limit of 45 degrees
    // it is 0.707: a 30 degree face has 0.866 and is walkable, a 60 degree face has 0.5 and is
    // not.
    const float minUp = std::cos(s.agentMaxSlope * math::kDeg2Rad);
    for (int t = 0; t < nt; ++t) {
        const math::Vector3& a = input.vertices[static_cast<size_t>(tris[3 * t])];
        const math::Vector3 n = glm::cross(input.vertices[static_cast<size_t>(tris[3 * t + 1])] - a,
                                           input.vertices[static_cast<size_t>(tris[3 * t + 2])] - a);
        const float length = glm::length(n);
        // Scaling the limit by the length saves normalising, and the length test leaves zero-area
        // triangles unwalkable. The absolute value makes the winding irrelevant.
        if (length > 0.0f && std::fabs(n.y) > minUp * length)
            areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
    }

    std::unique_ptr<rcHeightfield, FreeHeightfield> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&log, *hf, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch))
        return fail("heightfield", "");
    // Unwalkable triangles are rasterized too, since walls and steep faces must still block the
    // space they fill.
    if (!rcRasterizeTriangles(&log, verts, nv, tris, areas.data(), nt, *hf, c.walkableClimb))
        return fail("rasterize", "");
    // This filter has to run before the ledge filter: it makes low obstacles walkable again, and
    // run later it would undo ledges already ruled out.
    rcFilterLowHangingWalkableObstacles(&log, c.walkableClimb, *hf);
    rcFilterLedgeSpans(&log, c.walkableHeight, c.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&log, c.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&log, c.walkableHeight, c.walkableClimb, *hf, *chf))
        return fail("compact heightfield", "");
    // The later stages read only the compact form, so the larger heightfield's memory is released
    // before they allocate theirs.
    hf.reset();
    // Pulls the walkable area back from walls and drops by the agent's radius, so that queries can
    // treat the agent as a point. It precedes the distance field and the regions because both are
    // computed from the area that remains.
    if (!rcErodeWalkableArea(&log, c.walkableRadius, *chf)) return fail("erode", "");
    if (!rcBuildDistanceField(&log, *chf)) return fail("distance field", "");
    // The 0 is the border size: with a single tile there is no neighbour to overlap. The region
    // step needs the distance field built just before.
    if (!rcBuildRegions(&log, *chf, 0, c.minRegionArea, c.mergeRegionArea)) return fail("regions", "");

    std::unique_ptr<rcContourSet, FreeContours> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&log, *chf, c.maxSimplificationError, c.maxEdgeLen, *cset))
        return fail("contours", "");
    std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&log, *cset, c.maxVertsPerPoly, *pmesh)) return fail("polygon mesh", "");
    if (pmesh->npolys == 0)
        return fail("polygon mesh", "no walkable area left (nothing flat, wide or tall enough)");
    // Detour stores vertex indices in 16 bits and would refuse this tile later without saying why.
    if (pmesh->nverts >= 0xffff)
        return fail("polygon mesh", Format("%g vertices, one tile holds fewer than 65535", pmesh->nverts));
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&log, *pmesh, *chf, c.detailSampleDist, c.detailSampleMaxError, *dmesh))
        return fail("detail mesh", "");

    // The default query filter rejects polygons whose flags are 0, which is how Recast leaves them.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    // The arrays are only borrowed from pmesh and dmesh, which must live until the tile is built.
    // Polygon vertices are in grid cells and are placed in the world by bmin, cs and ch, whereas
    // the walkable sizes below are in metres.
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = c.cs;
    p.ch = c.ch;
    p.buildBvTree = true;

    // dtCreateNavMeshData copies everything into one buffer of its own, so the Recast meshes can
    // go when Bake returns. The buffer passes to Adopt, which disposes of it even when it fails.
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size))
        return fail("navigation mesh data", "the tile could not be built");

    NavMesh result;
    result.settings = s;
    if (const engine::Result<void> adopted = result.Adopt(data, size); !adopted)
        return fail("navigation mesh", adopted.Error());
    return result;
}

// Takes over `data` whatever the outcome, so callers must not free it, and it must come from
// dtAlloc. After a failure the object may be half set up; both callers then discard it.
engine::Result<void> NavMesh::Adopt(unsigned char* data, int size) {
    using Result = engine::Result<void>;
    mesh.reset(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        return Result::Fail("out of memory");
    }
    // On success the mesh owns `data`; on failure it is still ours.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Result::Fail("the tile was rejected");
    }
    // The cast picks the public const getTile; the non-const overload is private to Detour. A mesh
    // initialised from a single tile keeps it at index 0.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.get())->getTile(0);
    polygonCount = tile && tile->header ? tile->header->polyCount : 0;
    query.reset(dtAllocNavMeshQuery());
    // No dtFree on this path: the mesh already owns the buffer and releases it with itself.
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes)))
        return Result::Fail("the search state could not be allocated");
    return {};
}

// A copy of the raw tile, in the form FromTile reads back, or empty when there is no tile. The
// bytes are Detour's structures as laid out in memory, so they suit only builds with the same
// layout.
std::vector<unsigned char> NavMesh::Tile() const {
    const dtMeshTile* tile = mesh ? static_cast<const dtNavMesh*>(mesh.get())->getTile(0) : nullptr;
    if (!tile || !tile->data || tile->dataSize <= 0) return {};
    return std::vector<unsigned char>(tile->data, tile->data + tile->dataSize);
}

std::optional<NavMesh> NavMesh::FromTile(const std::vector<unsigned char>& bytes,
                                         const BakeSettings& settings) {
    // The library trusts the counts in a tile's header: check that they describe exactly these bytes,
    // laid out as dtCreateNavMeshData lays them, before it reads any further.
    if (bytes.size() < sizeof(dtMeshHeader)) return std::nullopt;
    // Copied out because a byte vector promises no particular alignment for a header read in
    // place.
    dtMeshHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return std::nullopt;
    // Bounding each count to 0 through 2^24 keeps the size sum below from overflowing, and keeps a
    // negative count from turning into a huge unsigned product.
    const long long counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                                h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (long long n : counts)
        if (n < 0 || n > (1 << 24)) return std::nullopt;
    // Rounds up to a multiple of 4, as each section of the tile is padded: 5 becomes 8 and 8 stays
    // 8.
    auto a4 = [](long long x) { return (x + 3) & ~3LL; };
    const long long expected =
        a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * h.vertCount) + a4(sizeof(dtPoly) * h.polyCount) +
        a4(sizeof(dtLink) * h.maxLinkCount) + a4(sizeof(dtPolyDetail) * h.detailMeshCount) +
        a4(sizeof(float) * 3 * h.detailVertCount) + a4(4LL * h.detailTriCount) +
        a4(sizeof(dtBVNode) * h.bvNodeCount) + a4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    // Equality, so both truncated bytes and trailing extra ones are refused.
    if (expected != static_cast<long long>(bytes.size())) return std::nullopt;
    // Detour's allocator is required here, because Adopt or the mesh will release the buffer with
    // dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(bytes.size()), DT_ALLOC_PERM));
    if (!data) return std::nullopt;
    std::memcpy(data, bytes.data(), bytes.size());
    NavMesh result;
    // The tile does not carry the bake settings, so the caller's are stored as given.
    result.settings = settings;
    if (!result.Adopt(data, int(bytes.size()))) return std::nullopt;  // not a tile this build can use
    return result;
}

// True when some polygon lies under or over the point, or has its outline within kOutlineSlack of
// it, and its surface there is at most `tolerance` away in height.
bool NavMesh::IsOnMesh(const math::Vector3& point, float tolerance) const {
    if (!IsFinite(point) || !(tolerance >= 0.0f) || !std::isfinite(tolerance)) return false;
    // Every polygon under or over the point within the tolerance is a candidate: the single nearest
    // one can be a neighbour off to the side while the point stands over another.
    const float extents[3] = {0.05f, tolerance, 0.05f};
    dtPolyRef refs[32];
    int count = 0;
    if (dtStatusFailed(query->queryPolygons(&point.x, extents, &Filter(), refs, &count, 32))) return false;
    for (int i = 0; i < count; ++i) {
        float closest[3];
        bool over = false;
        if (dtStatusFailed(query->closestPointOnPoly(refs[i], &point.x, closest, &over))) continue;
        // A point on a polygon's outline counts as over it: agents that slide along walls stand there.
        const bool isOnOutline = std::hypot(closest[0] - point.x, closest[2] - point.z) <= kOutlineSlack;
        // The height is tested again because the box query compares bounding boxes, and a sloping
        // polygon's box can reach the point while its surface does not. For a point at height 0.1
        // with tolerance 0.2, a floor at 0 passes and a bridge at 3 does not.
        if ((over || isOnOutline) && std::fabs(closest[1] - point.y) <= tolerance) return true;
    }
    return false;
}

std::optional<math::Vector3> NavMesh::FindNearest(const math::Vector3& point,
                                                  const math::Vector3& halfExtents) const {
    if (!IsFinite(point) || !IsValidExtents(halfExtents)) return std::nullopt;
    dtPolyRef ref = 0;
    // Left unset when the box holds no polygon, so it may be read only once ref is known to be
    // non-zero.
    float nearest[3];
    // Succeeds with ref 0 when nothing is in the box.
    if (dtStatusFailed(query->findNearestPoly(&point.x, &halfExtents.x, &Filter(), &ref, nearest)) ||
        ref == 0)
        return std::nullopt;
    return ToVector(nearest);
}

// Snaps both ends, finds the chain of polygons between them, then pulls a straight path through
// that chain. Each failure returns the path as it was constructed, with no corners; the status is
// set only at the end.
NavPath NavMesh::FindPath(const math::Vector3& from, const math::Vector3& to,
                          const math::Vector3& halfExtents) const {
    NavPath path;
    if (!IsFinite(from) || !IsFinite(to) || !IsValidExtents(halfExtents)) return path;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query->findNearestPoly(&from.x, &halfExtents.x, &Filter(), &startRef, start)) ||
        !startRef)
        return path;
    if (dtStatusFailed(query->findNearestPoly(&to.x, &halfExtents.x, &Filter(), &endRef, end)) || !endRef)
        return path;

    // A route of 300 polygons keeps its first 256; the last of these is not the goal's, so the
    // path is reported as Partial and ends there.
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const dtStatus status =
        query->findPath(startRef, endRef, start, end, &Filter(), polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return path;
    // An island goal or a path cut short by the buffer ends on another polygon than the goal's; the
    // straight path must then end inside that last polygon.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[count - 1] != endRef;
    if (partial) {
        float clamped[3];
        if (dtStatusFailed(query->closestPointOnPoly(polys[count - 1], end, clamped, nullptr))) return path;
        dtVcopy(end, clamped);
    }

    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    if (dtStatusFailed(query->findStraightPath(start, end, polys, count, corners, nullptr, nullptr,
                                               &cornerCount, kMaxPathPolys)) ||
        cornerCount == 0)
        return path;
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(ToVector(&corners[3 * i]));
    path.status = partial ? PathStatus::Partial : PathStatus::Complete;
    return path;
}

// Slides from the snapped start towards `to`, stopping or turning along walls. Nothing is returned
// only for non-finite input or when there is no mesh near `from`; a fully blocked move gives back
// the snapped start.
std::optional<math::Vector3> NavMesh::MoveAlongSurface(const math::Vector3& from,
                                                       const math::Vector3& to) const {
    if (!IsFinite(from) || !IsFinite(to)) return std::nullopt;
    dtPolyRef ref = 0;
    float start[3];
    if (dtStatusFailed(query->findNearestPoly(&from.x, &kSearchExtents.x, &Filter(), &ref, start)) || !ref)
        return std::nullopt;

    math::Vector3 position = ToVector(start);
    const math::Vector3 move = to - position;
    // Only the ground distance counts: the search is flat, whatever height `to` was given at.
    const float ground = glm::length(math::Vector2(move.x, move.z));
    // A move of 1.2 m gives ceil(2.4) = 3 steps of 0.4 m. The lower bound of 1 avoids dividing by
    // zero when there is no ground distance, and the upper one is reached at 512 m.
    const int steps = std::clamp(static_cast<int>(std::ceil(ground / kMaxSurfaceStep)), 1, kMaxSurfaceSteps);
    const math::Vector3 step = move / static_cast<float>(steps);
    // Each step applies the same share of the move from wherever the last one ended, so that a move
    // blocked by a wall keeps its share along the wall.
    for (int i = 0; i < steps; ++i) {
        const math::Vector3 target = position + step;
        float result[3];
        dtPolyRef visited[kMaxMoveVisited];
        int visitedCount = 0;
        // A failed step ends the move but keeps the ground gained by the steps before it.
        if (dtStatusFailed(query->moveAlongSurface(ref, &position.x, &target.x, &Filter(), result, visited,
                                                   &visitedCount, kMaxMoveVisited)) ||
            visitedCount == 0)
            break;
        // Carrying the polygon over, instead of looking up the nearest one again, keeps the walk
        // on connected ground; a fresh lookup could land on another floor close above or below.
        ref = visited[visitedCount - 1];
        // The result is not on the surface: it keeps the height it was aimed at.
        float height = 0.0f;
        if (dtStatusSucceed(query->getPolyHeight(ref, result, &height))) {
            result[1] = height;
        } else {
            // The height lookup can miss for a point right on the polygon's edge. The closest
            // point on the polygon then supplies the height, and failing that the previous step's
            // height stays.
            float closest[3];
            result[1] = dtStatusSucceed(query->closestPointOnPoly(ref, result, closest, nullptr))
                            ? closest[1]
                            : position.y;
        }
        position = ToVector(result);
    }
    return position;
}

// Read from the tile header once, in Adopt.
int NavMesh::PolygonCount() const {
    return polygonCount;
}

}  // namespace nav
