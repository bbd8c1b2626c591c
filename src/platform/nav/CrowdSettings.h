#pragma once

#include "platform/math/Math.h"
#include "platform/nav/NavMesh.h"

namespace nav {

/// Limits of a crowd, fixed when it is made.
struct CrowdSettings {
    /// Most agents at once, in [1, 1024].
    int maxAgents = 64;
    /// Widest agent radius allowed, metres, > 0. It also sizes the neighbour search, so keep it near the
    /// widest agent actually used.
    float maxAgentRadius = 1.0f;
    /// Half size of the box, metres, searched for the mesh around a spawn point, a destination or a
    /// warp target: a point with no mesh in the box is refused. Points found are snapped onto the mesh.
    math::Vector3 searchExtents = kSearchExtents;
};

}  // namespace nav
