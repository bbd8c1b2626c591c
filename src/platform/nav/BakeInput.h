#pragma once
#include <span>
#include <vector>

#include "platform/math/Math.h"

namespace nav {

/// World-space triangle soup to bake a navigation mesh from (metres). Filled by the caller from the
/// level's static colliders and meshes, then handed to `NavMesh::Bake`, which only reads it.
///
/// Winding does not matter: a triangle counts as walkable when it is flat enough, whichever way it
/// faces. Level data mixes box colliders and imported meshes whose windings disagree, and a face that
/// points down only becomes walkable where it has full headroom above it, which is inside a closed
/// volume: such a pocket is an island that no agent outside can reach.
struct BakeInput {
    /// Vertex positions, metres.
    std::vector<math::Vector3> vertices;
    /// Three indices into `vertices` per triangle.
    std::vector<int> indices;

    /// Appends one triangle.
    void AddTriangle(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c);
    /// Appends the 12 triangles of a box: centre and half extents in metres, turned by `rotation`
    /// about its centre. Negative half extents are taken as their size.
    void AddBox(const math::Vector3& center, const math::Vector3& halfExtents,
                const math::Quaternion& rotation = math::kIdentity);
    /// Appends a mesh already in world space; its indices are relative to its own vertices and are
    /// checked at bake time, not here.
    void AddMesh(std::span<const math::Vector3> meshVertices, std::span<const int> meshIndices);
    bool operator==(const BakeInput&) const = default;

    /// Number of whole triangles.
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

}  // namespace nav
