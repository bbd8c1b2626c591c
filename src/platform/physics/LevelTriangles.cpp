/*
 * Flattens box and mesh colliders into one world-space triangle list. CollectLevelTriangles walks
 * the colliders now in queries, looks up each one's body description by instance id and passes it
 * to the append helper for its kind. Both helpers add to the caller's vectors and offset their
 * indices by the vertex count found on entry.
 */
#include "platform/physics/LevelTriangles.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace physics {

namespace {

void AppendBox(const BodyDesc& desc, std::vector<math::Vector3>& vertices, std::vector<int>& indices) {
    // Must be read before the corners are pushed: with 10 vertices already present, corner 3
    // becomes index 13.
    const int base = static_cast<int>(vertices.size());
    const math::Vector3& h = desc.shape.halfExtents;
    const math::Quaternion q = glm::normalize(desc.pose.rotation);
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    for (int i = 0; i < 8; ++i) {
        // Corner 5 is binary 101, hence (+x, -y, +z).
        const math::Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        vertices.push_back(desc.pose.position + math::Rotate(q, local));
    }
    // Two triangles per face, each wound the same way seen from outside.
    static const int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    // The order of the corners makes the cross product of a triangle's edges point outwards: 0, 2,
    // 3 gives -z.
    for (const auto& face : kFaces) {
        for (int corner : face) indices.push_back(base + corner);
    }
}

void AppendMesh(const BodyDesc& desc, std::vector<math::Vector3>& vertices, std::vector<int>& indices) {
    const int base = static_cast<int>(vertices.size());
    const math::Quaternion q = glm::normalize(desc.pose.rotation);
    // Vertices are only turned and moved, so any scale must already be in the shape.
    for (const math::Vector3& v : desc.shape.vertices)
        vertices.push_back(desc.pose.position + math::Rotate(q, v));
    for (std::uint32_t i : desc.shape.indices) indices.push_back(base + static_cast<int>(i));
}

}  // namespace

int CollectLevelTriangles(engine::World& world, std::uint32_t layerMask, std::vector<math::Vector3>& vertices,
                          std::vector<int>& indices) {
    Physics* physics = Physics::Find(world);
    if (physics == nullptr) return 0;
    const std::size_t before = indices.size();
    for (Collider* c : physics->CollidersInQueries()) {
        // A collider on layer 3 needs bit value 8 set in the mask.
        if (c->isTrigger || (layerMask & (1u << c->gameObject().Layer())) == 0) continue;
        const BodyDesc* desc = physics->Scene().FindBody(c->InstanceId());
        if (desc == nullptr) continue;
        if (desc->shape.kind == ShapeKind::Box) AppendBox(*desc, vertices, indices);
        if (desc->shape.kind == ShapeKind::Mesh) AppendMesh(*desc, vertices, indices);
    }
    // Counts only what this call added: one box appends 36 indices, hence 12 triangles.
    return static_cast<int>((indices.size() - before) / 3);
}

}  // namespace physics
