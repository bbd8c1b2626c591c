#include "platform/physics/Body.h"

#include <algorithm>
#include <utility>

#include "platform/physics/BulletConvert.h"

namespace physics {

static_assert(sizeof(math::Vector3) == 3 * sizeof(float), "mesh vertices are handed over as packed floats");

Body::Body(BodyId id, BodyDesc desc) : id(id), desc(std::move(desc)) {
    BuildShape();
    object.setUserPointer(this);
    ApplyPose();
}

void Body::ApplyPose() {
    object.setWorldTransform(ToBt(desc.pose));
}

void Body::ReplaceShape(Shape newShape) {
    object.setCollisionShape(nullptr);
    shape.reset();
    meshData.reset();
    desc.shape = std::move(newShape);
    BuildShape();
}

void Body::BuildShape() {
    const Shape& s = desc.shape;
    switch (s.kind) {
        case ShapeKind::Box:
            // The box keeps its margin inside the half extents and thins it for small boxes itself, so
            // a 2 cm hit zone keeps its outer size.
            shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            break;
        case ShapeKind::Sphere:
            shape = std::make_unique<btSphereShape>(s.radius);
            break;
        case ShapeKind::Capsule:
            // Our height is the total height; the library wants the distance between the cap centres.
            shape = std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2.0f * s.radius));
            break;
        case ShapeKind::Mesh: {
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(s.indices.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.indices.data());
            part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
            part.m_numVertices = static_cast<int>(s.vertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(s.vertices.data());
            part.m_vertexStride = static_cast<int>(sizeof(math::Vector3));
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            meshData = std::make_unique<btTriangleIndexVertexArray>();
            meshData->addIndexedMesh(part, PHY_INTEGER);
            // Quantised bounds keep the tree small; the mesh never deforms, so the tree is built once.
            shape = std::make_unique<btBvhTriangleMeshShape>(meshData.get(), true, true);
            break;
        }
    }
    object.setCollisionShape(shape.get());
}

}  // namespace physics
