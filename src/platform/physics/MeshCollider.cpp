/*
 * Supplies triangle data to the collision scene, taken from a shared asset or from the collider's
 * own vectors. SetMesh swaps the source and raises the version, which FillShapeKey puts into the
 * key that Physics::Sync compares. When the key differs, Sync asks Problem about the data first
 * and only then has ScaledShape build the shape.
 */
#include "platform/physics/MeshCollider.h"

#include <cstdint>
#include <utility>

#include "platform/physics/TypeRegistration.h"

namespace physics {

void MeshCollider::SetMesh(std::vector<math::Vector3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    mesh = nullptr;
    // Raised before Refresh, so the key differs even if the new vectors have the same sizes and
    // land at the same address as the old ones.
    ++version;
    Refresh();
}

void MeshCollider::SetMesh(const CollisionMesh* asset) {
    vertices.clear();
    indices.clear();
    // With null, HasShapeData turns false, so Sync takes the collider out of the queries without
    // logging a problem.
    mesh = asset;
    ++version;
    Refresh();
}

FieldProblem MeshCollider::Problem() const {
    if (mesh != nullptr && (!vertices.empty() || !indices.empty())) {
        return {"mesh", "give either a mesh asset or vertices and indices, not both"};
    }
    if (mesh == nullptr && vertices.empty() && indices.empty()) {
        return {"mesh", "a mesh collider needs a mesh asset or vertices and indices"};
    }
    FieldProblem problem = CollisionMesh::Check(MeshVertices(), MeshIndices());
    // A bad asset is refused when it loads, so a problem here is in the collider's own data.
    return problem;
}

Shape MeshCollider::ScaledShape(const math::Vector3& scale) const {
    std::vector<math::Vector3> scaled;
    scaled.reserve(MeshVertices().size());
    // Scaling is baked into a copy, because an asset's vertices may be shared by colliders with
    // other scales.
    for (const math::Vector3& v : MeshVertices()) scaled.push_back(v * scale);
    // Problem() has checked that every index is in 0..vertices-1.
    std::vector<std::uint32_t> triangles(MeshIndices().begin(), MeshIndices().end());
    return Shape::Mesh(std::move(scaled), std::move(triangles));
}

void MeshCollider::FillShapeKey(ShapeKey& key) const {
    // The sizes catch most direct writes to the vectors too; SetMesh is the documented way.
    key.values = {
        static_cast<float>(vertices.size()), static_cast<float>(indices.size()), 0.0f, 0.0f, 0.0f, 0.0f};
    key.source = mesh != nullptr ? static_cast<const void*>(mesh) : static_cast<const void*>(vertices.data());
    key.version = version;
}

void MeshCollider::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = detail::NewComponentType<MeshCollider>(types, "MeshCollider");
    if (info == nullptr) return;
    detail::AddCheckedField<MeshCollider>(*info, "vertices", &MeshCollider::vertices);
    detail::AddCheckedField<MeshCollider>(*info, "indices", &MeshCollider::indices);
    detail::AddCheckedField<MeshCollider>(*info, "mesh", &MeshCollider::mesh);
    detail::AddCheckedField<MeshCollider>(*info, "isTrigger", &MeshCollider::isTrigger);
}

}  // namespace physics
