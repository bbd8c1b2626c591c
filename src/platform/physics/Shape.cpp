/*
 * Builds shape descriptions and judges whether they can be used. The factories set the kind and
 * the fields that belong to it and accept whatever numbers they are given, so a bad size goes
 * unnoticed until Problem() is called. Problem() looks at the fields of the current kind and
 * ignores the rest, which keep their defaults.
 */
#include "platform/physics/Shape.h"

#include <cmath>
#include <limits>
#include <string>

namespace physics {

namespace {

using math::IsFinite;

// NaN fails the comparison, so it is rejected along with zero and negatives.
bool IsPositive(float v) {
    return v > 0.0f && std::isfinite(v);
}

}  // namespace

Shape Shape::Box(const math::Vector3& halfExtents) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.halfExtents = halfExtents;
    return s;
}

Shape Shape::Sphere(float radius) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.radius = radius;
    return s;
}

Shape Shape::Capsule(float radius, float height) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

// Both lists are taken by value and moved on, so a caller that passes temporaries does not pay for
// a copy of the geometry.
Shape Shape::Mesh(std::vector<math::Vector3> vertices, std::vector<std::uint32_t> indices) {
    Shape s;
    s.kind = ShapeKind::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    return s;
}

std::string Shape::Problem() const {
    switch (kind) {
        case ShapeKind::Box:
            if (!IsPositive(halfExtents.x) || !IsPositive(halfExtents.y) || !IsPositive(halfExtents.z)) {
                return "box half extents must be finite and > 0";
            }
            return {};
        case ShapeKind::Sphere:
            if (!IsPositive(radius)) return "sphere radius must be finite and > 0";
            return {};
        case ShapeKind::Capsule:
            if (!IsPositive(radius)) return "capsule radius must be finite and > 0";
            // Zero is allowed because a short capsule counts as a sphere. NaN needs the isfinite
            // test, as it would pass `height < 0`.
            if (!std::isfinite(height) || height < 0.0f) return "capsule height must be finite and >= 0";
            return {};
        case ShapeKind::Mesh: {
            // Zero is a multiple of 3, so the empty list needs its own test.
            if (indices.empty() || indices.size() % 3 != 0) {
                return "mesh needs a whole number of triangles (3 indices each), at least one";
            }
            // The collision library reads indices as signed int.
            if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
                return "mesh has too many vertices";
            }
            for (const auto& v : vertices) {
                if (!IsFinite(v)) return "mesh vertex is not finite";
            }
            // With 3 vertices the highest valid index is 2. An empty vertex list fails here on the
            // first index, so it needs no test of its own.
            for (std::uint32_t i : indices) {
                if (i >= vertices.size()) {
                    return "mesh index " + std::to_string(i) + " is out of range (" +
                           std::to_string(vertices.size()) + " vertices)";
                }
            }
            return {};
        }
    }
    return "unknown shape kind";
}

}  // namespace physics
