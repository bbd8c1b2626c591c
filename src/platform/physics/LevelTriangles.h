#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/World.h"
#include "platform/math/Math.h"

namespace physics {

/// Appends the world-space triangles of the world's static level colliders to `vertices` and
/// `indices` (three per triangle, relative to the whole of `vertices`, so existing content is kept):
/// every box and mesh collider that queries can find now, is not a trigger, and sits on a layer in
/// `layerMask`. Spheres and capsules (characters, props) are left out. Colliders come in creation
/// order, a box as 12 triangles, so the result is the same for the same scene. Reads the transforms
/// as they are at the call. Returns the number of triangles appended; 0 when the world has no
/// physics service yet.
int CollectLevelTriangles(engine::World& world, std::uint32_t layerMask, std::vector<math::Vector3>& vertices,
                          std::vector<int>& indices);

}  // namespace physics
