#include "platform/nav/BakeInput.h"

#include <cmath>

namespace nav {

void BakeInput::AddTriangle(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void BakeInput::AddBox(const math::Vector3& center, const math::Vector3& halfExtents,
                       const math::Quaternion& rotation) {
    const math::Vector3 h = glm::abs(halfExtents);
    const int base = static_cast<int>(vertices.size());
    // Corner i takes +h on the axes whose bit is set: bit 0 x, bit 1 y, bit 2 z.
    for (int i = 0; i < 8; ++i) {
        const math::Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        vertices.push_back(center + rotation * local);
    }
    // Two triangles per face, each wound so that (b - a) x (c - a) points out of the box.
    static constexpr int kFaces[12][3] = {
        {0, 4, 6}, {0, 6, 2},  // -x
        {1, 3, 7}, {1, 7, 5},  // +x
        {0, 1, 5}, {0, 5, 4},  // -y
        {2, 6, 7}, {2, 7, 3},  // +y
        {0, 2, 3}, {0, 3, 1},  // -z
        {4, 5, 7}, {4, 7, 6},  // +z
    };
    for (const auto& f : kFaces) indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
}

void BakeInput::AddMesh(std::span<const math::Vector3> meshVertices, std::span<const int> meshIndices) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), meshVertices.begin(), meshVertices.end());
    indices.reserve(indices.size() + meshIndices.size());
    // A negative index stays negative so that the bake still rejects it.
    for (int i : meshIndices) indices.push_back(i < 0 ? i : base + i);
}

}  // namespace nav
