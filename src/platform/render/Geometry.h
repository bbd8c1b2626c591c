#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace physics {
struct Shape;
}

namespace render {

/// One vertex of the lit solids: position and unit normal.
struct SolidVertex {
    math::Vector3 position;
    math::Vector3 normal;
};

/// Triangle lists (three vertices per triangle, no index buffer) of the unit solids. Every triangle
/// is wound so that cross(b - a, c - a) points out of the solid; seen from outside in the renderer's
/// left-handed view that is clockwise on the screen.
std::vector<SolidVertex> UnitBox();                            // edges of 1, centred on the origin
std::vector<SolidVertex> UnitSphere(int rings, int segments);  // radius 1
std::vector<SolidVertex> UnitCylinder(int segments);           // radius 1, height 1 along Y, centred, capped

/// A collision mesh as flat-shaded triangles: each triangle gets its own face normal (as wound in
/// the data; the renderer lights meshes from both sides). Triangles with an index out of range or no
/// area are skipped.
std::vector<SolidVertex> MeshTriangles(const std::vector<math::Vector3>& vertices,
                                       const std::vector<std::uint32_t>& indices);

}  // namespace render
