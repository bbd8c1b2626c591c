#pragma once
#include <vector>

#include "platform/math/Math.h"

namespace nav {

/// How far a path gets.
enum class PathStatus {
    Complete,  ///< Reaches the goal.
    Partial,   ///< The goal is on the mesh but unreachable (an island); the path ends as near as it gets.
    Invalid,   ///< No path: the start or the goal is not near the mesh.
};

/// A path as the corner points an agent walks through, from the start (snapped onto the mesh) to the
/// goal or to the nearest reachable point. Metres.
struct NavPath {
    /// Whether the corners reach the goal.
    PathStatus status = PathStatus::Invalid;
    /// Start, turning points, end; empty when Invalid.
    std::vector<math::Vector3> corners;

    /// True when the path reaches the goal.
    bool IsComplete() const { return status == PathStatus::Complete; }
    /// Length along the corners, metres; 0 for fewer than two corners.
    float Length() const {
        float sum = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
        return sum;
    }
};

}  // namespace nav
