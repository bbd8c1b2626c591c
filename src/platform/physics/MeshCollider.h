#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace physics {

/// A static triangle-mesh collider for level geometry. Its triangles are hit from both sides and it
/// is a surface, not a volume: a point inside a closed mesh is not "in" it. Scene data: either "mesh"
/// (a CollisionMesh asset by resource path) or "vertices" (local points, metres) with "indices"
/// (three per triangle), plus "isTrigger" and "enabled". Vertices are scaled by the object's lossy
/// scale, signs included.
///
/// Mesh colliders never raise trigger events, neither as the trigger nor as the collider entering
/// one: they are the level itself, which touches every volume placed on it.
///
/// A mesh collider added in code has no mesh until SetMesh is called; until then it is simply out of
/// the queries. The mesh's search tree is built when the collider first joins the queries and again when its
/// mesh or its object's scale changes; change the data through SetMesh, which the next query picks up
/// (writing into `vertices` or `indices` afterwards is not noticed).
class MeshCollider : public Collider {
public:
    std::vector<math::Vector3> vertices;
    std::vector<int> indices;
    /// Shared mesh data, owned by the resource loader; used instead of vertices and indices.
    const CollisionMesh* mesh = nullptr;

    /// Replaces the collider's own mesh data (and drops any mesh asset).
    void SetMesh(std::vector<math::Vector3> newVertices, std::vector<int> newIndices);
    /// Uses a mesh asset (and drops the collider's own data); null leaves the collider without a mesh.
    void SetMesh(const CollisionMesh* asset);

    /// The vertices and indices in use: the asset's, or the collider's own.
    const std::vector<math::Vector3>& MeshVertices() const { return mesh ? mesh->vertices : vertices; }
    const std::vector<int>& MeshIndices() const { return mesh ? mesh->indices : indices; }

    ShapeKind Kind() const override { return ShapeKind::Mesh; }
    engine::FieldProblem Problem() const override;

    /// Registers "MeshCollider" and its scene-data fields. Register CollisionMesh first.
    static void Register(engine::TypeRegistry& types);

protected:
    Shape ScaledShape(const math::Vector3& scale) const override;
    void FillShapeKey(ShapeKey& key) const override;
    bool HasShapeData() const override { return mesh != nullptr || !vertices.empty() || !indices.empty(); }

private:
    std::uint64_t version = 0;
};

}  // namespace physics
