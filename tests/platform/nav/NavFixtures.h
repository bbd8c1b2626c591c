#pragma once
// Small levels baked by the navigation tests.

#include <vector>

#include "platform/nav/BakeInput.h"

namespace nav::fixtures {

/// Walls run along z = 0 from x = -10 to x = 6 (0.5 m thick, 3 m tall), so the way between the two
/// halves of the floor goes round their east end.
inline constexpr float kWallEndX = 6.0f;
inline constexpr float kWallHalfThickness = 0.25f;

/// A flat 20 x 20 m floor at y = 0 centred on the origin, two triangles; `isWoundUp` chooses which way
/// they face.
inline BakeInput Floor(bool isWoundUp = true) {
    BakeInput in;
    const math::Vector3 a{-10, 0, -10}, b{10, 0, -10}, c{10, 0, 10}, d{-10, 0, 10};
    if (isWoundUp) {
        in.AddTriangle(a, d, c);
        in.AddTriangle(a, c, b);
    } else {
        in.AddTriangle(a, c, d);
        in.AddTriangle(a, b, c);
    }
    return in;
}

/// The floor, the wall across most of it, and a 4 x 4 m island at x 14..18, z -2..2 (a separate mesh,
/// 4 m east of the floor's edge).
inline BakeInput WalledFloorWithIsland() {
    BakeInput in = Floor();
    in.AddBox({(-10.0f + kWallEndX) / 2.0f, 1.5f, 0.0f},
              {(kWallEndX + 10.0f) / 2.0f, 1.5f, kWallHalfThickness});
    const std::vector<math::Vector3> island{{14, 0, -2}, {18, 0, -2}, {18, 0, 2}, {14, 0, 2}};
    const std::vector<int> tris{0, 3, 2, 0, 2, 1};
    in.AddMesh(island, tris);
    return in;
}

}  // namespace nav::fixtures
