/*
 * Builds triangle lists, three vertices with normals per triangle and no index buffer, for the
 * unit box, sphere and cylinder and for arbitrary indexed meshes. The unit solids pass their
 * triangles through Triangle, which settles the winding from an outward direction, so their loops
 * need not care about corner order. MeshTriangles keeps the winding of its input and derives flat
 * normals from it.
 */
#include "platform/render/Geometry.h"

#include <cmath>

namespace render {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Appends triangle a, b, c wound so that its face points along `outward`.
void Triangle(std::vector<SolidVertex>& out, const math::Vector3& a, const math::Vector3& b,
              const math::Vector3& c, const math::Vector3& na, const math::Vector3& nb,
              const math::Vector3& nc, const math::Vector3& outward) {
    // The cross product points to the side from which a, b, c run counter-clockwise. If that is
    // the inner side, swapping b and c turns the face round, and each normal moves with its
    // corner.
    if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.0f) {
        out.push_back({a, na});
        out.push_back({b, nb});
        out.push_back({c, nc});
    } else {
        out.push_back({a, na});
        out.push_back({c, nc});
        out.push_back({b, nb});
    }
}

void FlatQuad(std::vector<SolidVertex>& out, const math::Vector3& p0, const math::Vector3& p1,
              const math::Vector3& p2, const math::Vector3& p3, const math::Vector3& n) {
    // The corners must follow the outline, as the quad is split along the diagonal p0 to p2.
    Triangle(out, p0, p1, p2, n, n, n, n);
    Triangle(out, p0, p2, p3, n, n, n, n);
}

}  // namespace

std::vector<SolidVertex> UnitBox() {
    std::vector<SolidVertex> out;
    // 6 faces of 2 triangles with 3 vertices each.
    out.reserve(36);
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // For axis 0 and sign 1, n is (1, 0, 0), u is (0, 0.5, 0) and v is (0, 0, 0.5), so the
            // face lies at x = 0.5 with y and z running from -0.5 to 0.5.
            math::Vector3 n{0.0f}, u{0.0f}, v{0.0f};
            n[axis] = float(sign);
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const math::Vector3 c = n * 0.5f;
            FlatQuad(out, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return out;
}

std::vector<SolidVertex> UnitSphere(int rings, int segments) {
    // Smaller counts are raised to the least that still encloses a volume with this layout.
    rings = rings < 3 ? 3 : rings;
    segments = segments < 4 ? 4 : segments;
    auto point = [&](int ring, int seg) {
        const float theta = kTwoPi * 0.5f * float(ring) / float(rings);  // from the top
        const float phi = kTwoPi * float(seg) / float(segments);
        return math::Vector3{std::sin(theta) * std::cos(phi), std::cos(theta),
                             std::sin(theta) * std::sin(phi)};
    };
    std::vector<SolidVertex> out;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const math::Vector3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1),
                                d = point(r, s + 1);
            const math::Vector3 mid = glm::normalize(a + b + c + d);
            // At the top ring a and d coincide, and at the bottom ring b and c do, so each of
            // those patches gets one triangle instead of two. 3 rings and 4 segments give 16
            // triangles. A point on the unit sphere is also its own normal.
            if (r > 0) Triangle(out, a, b, d, a, b, d, mid);
            if (r < rings - 1) Triangle(out, b, c, d, b, c, d, mid);
        }
    return out;
}

std::vector<SolidVertex> UnitCylinder(int segments) {
    segments = segments < 4 ? 4 : segments;
    std::vector<SolidVertex> out;
    const math::Vector3 up{0.0f, 1.0f, 0.0f}, top{0.0f, 0.5f, 0.0f}, bottom{0.0f, -0.5f, 0.0f};
    for (int s = 0; s < segments; ++s) {
        const float p0 = kTwoPi * float(s) / float(segments), p1 = kTwoPi * float(s + 1) / float(segments);
        const math::Vector3 n0{std::cos(p0), 0.0f, std::sin(p0)}, n1{std::cos(p1), 0.0f, std::sin(p1)};
        const math::Vector3 a = n0 + bottom, b = n1 + bottom, c = n1 + top, d = n0 + top;
        const math::Vector3 side = glm::normalize(n0 + n1);
        // The side uses the radial normals of its two edges, so shading runs smoothly round; the
        // caps repeat the rim points with straight up or down normals, which keeps the edge sharp.
        Triangle(out, a, b, c, n0, n1, n1, side);
        Triangle(out, a, c, d, n0, n1, n0, side);
        Triangle(out, top, d, c, up, up, up, up);
        Triangle(out, bottom, a, b, -up, -up, -up, -up);
    }
    return out;
}

std::vector<SolidVertex> MeshTriangles(const std::vector<math::Vector3>& vertices,
                                       const std::vector<std::uint32_t>& indices) {
    std::vector<SolidVertex> out;
    out.reserve(indices.size());
    // Written as i + 2 so that a short list cannot wrap below zero; with 7 indices two triangles
    // are read and the last index is ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= vertices.size() || ib >= vertices.size() || ic >= vertices.size()) continue;
        const math::Vector3 a = vertices[ia], b = vertices[ib], c = vertices[ic];
        const math::Vector3 cr = glm::cross(b - a, c - a);
        const float len = glm::length(cr);
        // The length is twice the triangle's area. Slivers are dropped before the division, and
        // the negated test also drops NaN.
        if (!(len > 1e-12f)) continue;
        const math::Vector3 n = cr / len;
        out.push_back({a, n});
        out.push_back({b, n});
        out.push_back({c, n});
    }
    return out;
}

}  // namespace render
