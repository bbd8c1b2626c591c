#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "platform/physics/BodyDesc.h"

namespace physics {

/// A layer mask with every layer, bit 31 included.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

/// The mask of the given layer numbers (0 .. 31), as in `LayerMask({0, 10, 13})`.
constexpr std::uint32_t LayerMask(std::initializer_list<int> layers) {
    std::uint32_t mask = 0;
    for (int layer : layers) mask |= 1u << layer;
    return mask;
}

/// The longest distance a query travels, metres. Longer (or infinite) distances are cut to it so that
/// hit distances keep centimetre precision in single-precision floats.
inline constexpr float kMaxQueryDistance = 10000.0f;

/// Optional settings shared by every query of PhysicsScene. The defaults find triggers and meshes and
/// ignore nothing.
struct QueryOptions {
    /// When false, trigger bodies are skipped.
    bool includeTriggers = true;
    /// When false, mesh bodies (static level geometry) are skipped.
    bool includeMeshes = true;
    /// The body the query is made from. That body is skipped, and so is every body it was paired with
    /// through PhysicsScene::IgnoreCollision. An id that is not in the scene ignores nothing.
    std::optional<BodyId> ignoreBody;
};

}  // namespace physics
