#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace physics {

/// The kinds of collision shape a body can have.
enum class ShapeKind { Box, Sphere, Capsule, Mesh };

/// Description of one collision shape in the body's own frame, centred on the body's pose. Sizes are
/// in metres. Build one with the factories; PhysicsScene checks it with Problem() before use.
struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    /// Box: half the size along each local axis, each > 0.
    math::Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    /// Sphere and capsule: radius, > 0.
    float radius = 0.5f;
    /// Capsule: total height along local Y including both end caps. A height below 2 * radius is
    /// treated as 2 * radius, which makes the capsule a sphere.
    float height = 2.0f;
    /// Mesh: vertex positions in the body's frame (finite).
    std::vector<math::Vector3> vertices;
    /// Mesh: three vertex indices per triangle, each < vertices.size(); at least one triangle.
    std::vector<std::uint32_t> indices;

    static Shape Box(const math::Vector3& halfExtents);
    static Shape Sphere(float radius);
    /// A capsule along local Y; `height` is the total height, as on the collider components.
    static Shape Capsule(float radius, float height);
    /// A static triangle soup. Triangles are hit from both sides; a mesh is a surface, so a point
    /// inside a closed mesh is not "in" it.
    static Shape Mesh(std::vector<math::Vector3> vertices, std::vector<std::uint32_t> indices);

    /// Empty when the shape can be built, otherwise one line saying what is wrong.
    std::string Problem() const;
};

}  // namespace physics
