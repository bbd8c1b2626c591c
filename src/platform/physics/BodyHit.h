#pragma once
#include "platform/math/Math.h"
#include "platform/physics/BodyDesc.h"

namespace physics {

/// One body met by a query. Queries return at most one hit per body: the nearest.
struct BodyHit {
    BodyId body = 0;
    /// World point on the body's surface, metres.
    math::Vector3 point{0.0f, 0.0f, 0.0f};
    /// Unit surface normal at `point`, facing the side the query came from (also on mesh back faces).
    math::Vector3 normal{0.0f, 0.0f, 0.0f};
    /// Metres travelled from the query origin before touching: along the ray, or by the sphere's
    /// centre for a sphere cast. 0 for a sphere cast that starts touching and moves into the body.
    float distance = 0.0f;
};

}  // namespace physics
