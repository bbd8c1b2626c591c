#pragma once
#include <cstdint>

#include "platform/physics/Pose.h"
#include "platform/physics/Shape.h"

namespace physics {

/// A body's identity, chosen by the caller (the collider component layer uses its own handles).
/// Any value is allowed; the scene only requires it to be unique among its live bodies.
using BodyId = std::uint64_t;

/// Number of collision layers; a layer is 0..kLayerCount-1 and is bit `layer` of a query mask.
inline constexpr int kLayerCount = 32;

/// Everything a body is made of. Passed to PhysicsScene::AddBody; each part can be changed later
/// through the scene's setters.
struct BodyDesc {
    Shape shape;
    Pose pose;
    /// 0..31.
    int layer = 0;
    /// Triggers are found by queries unless the query asks to skip them (QueryOptions).
    bool isTrigger = false;
    /// Disabled bodies stay in the scene with all their settings but no query finds them.
    bool isEnabled = true;
};

}  // namespace physics
