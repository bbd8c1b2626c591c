/*
 * Checks triangle mesh data and registers the asset type that holds it. Check stops at the first
 * fault, going from vertices to the index count to the index values, so one call reports one
 * problem even when there are several.
 */
#include "platform/physics/CollisionMesh.h"

#include <string>

#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"
#include "platform/physics/FieldText.h"

namespace physics {

engine::FieldProblem CollisionMesh::Check(const std::vector<math::Vector3>& vertices,
                                          const std::vector<int>& indices) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!detail::IsFinite(vertices[i])) {
            return {"vertices",
                    "entry " + std::to_string(i) + " is not finite: " + math::VectorText(vertices[i])};
        }
    }
    // Tested apart from the count below, because 0 is a multiple of 3 and would pass there.
    if (indices.empty()) return {"indices", "needs at least one triangle (3 indices)"};
    if (indices.size() % 3 != 0) {
        return {"indices", "has " + std::to_string(indices.size()) +
                               " entries, not a whole number of triangles (3 indices each)"};
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const int v = indices[i];
        // With 3 vertices the valid indices are 0 to 2, so 3 is refused. An empty vertex list
        // needs no check of its own, since no index can then be in range.
        if (v < 0 || static_cast<std::size_t>(v) >= vertices.size()) {
            return {"indices", "entry " + std::to_string(i) + " is " + std::to_string(v) +
                                   ", out of range for " + std::to_string(vertices.size()) + " vertices"};
        }
    }
    return {};
}

void CollisionMesh::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewAssetType<CollisionMesh>(types, "CollisionMesh");
    if (info == nullptr) return;
    engine::AddCheckedField<CollisionMesh>(*info, "vertices", &CollisionMesh::vertices);
    engine::AddCheckedField<CollisionMesh>(*info, "indices", &CollisionMesh::indices);
}

}  // namespace physics
