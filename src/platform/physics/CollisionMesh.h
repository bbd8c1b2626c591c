#pragma once
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/FieldProblem.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/math/Math.h"

namespace physics {

/// A triangle mesh for MeshCollider, shared by resource path. Data asset:
/// {"kind": "asset", "type": "CollisionMesh", "vertices": [[x, y, z], ...], "indices": [0, 1, 2, ...]}.
/// Vertices are in the local frame of the object that uses the mesh, metres; three indices per
/// triangle, each naming a vertex. A file with a problem fails to load.
class CollisionMesh : public engine::Asset {
public:
    std::vector<math::Vector3> vertices;
    std::vector<int> indices;

    engine::FieldProblem Problem() const { return Check(vertices, indices); }

    /// Empty when the vertices are finite and the indices make at least one whole triangle of vertices
    /// that exist; otherwise names "vertices" or "indices" and the first bad entry.
    static engine::FieldProblem Check(const std::vector<math::Vector3>& vertices,
                                      const std::vector<int>& indices);

    /// Registers the "CollisionMesh" asset type.
    static void Register(engine::TypeRegistry& types);
};

}  // namespace physics
