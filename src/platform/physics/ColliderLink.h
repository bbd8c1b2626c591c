#pragma once
// Internal to Physics: what the physics service keeps on each collider. Lives on the collider so the
// per-query dirty check walks no map.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/BodyDesc.h"
#include "platform/physics/Bounds.h"

namespace physics {

/// A compact record of the settings that decide a collider's shape, compared bit for bit on every
/// sync (so a NaN field does not count as a change each time). Filled by the collider type.
struct ShapeKey {
    std::array<float, 6> values{};
    /// Where mesh data comes from (an asset or the collider's own vectors), null for other kinds.
    const void* source = nullptr;
    /// Bumped by the collider whenever its mesh data is replaced.
    std::uint64_t version = 0;
};

/// The local pose of one transform of a collider's parent chain, as it was at the last sync.
struct TransformLevel {
    math::Vector3 position{0.0f};
    math::Quaternion rotation = math::kIdentity;
    math::Vector3 scale{1.0f};
};

/// State of one collider inside its world's Physics.
struct ColliderLink {
    /// Enabled on an active object: listed by Physics and synced before each query.
    bool isLive = false;
    /// The body exists in the scene (from the first successful build until the collider is destroyed).
    bool hasBody = false;
    /// The body is enabled in the scene, so queries can find the collider.
    bool isInQueries = false;
    /// The last sync saw a shape it could build and a finite pose.
    bool shapeOk = false;
    bool poseOk = false;
    /// `key` and `builtScale` describe the last shape built (or refused).
    bool keyValid = false;
    /// False until the first sync after (re)enabling, which then refreshes the pose and flags.
    bool synced = false;
    /// The problems last reported for the settings and for the pose, so each is written once.
    std::string shapeProblem;
    std::string poseProblem;

    std::vector<TransformLevel> chain;
    ShapeKey key;
    math::Vector3 builtScale{1.0f};
    int layer = 0;
    bool isTrigger = false;
    /// Tight world box of the body at the last sync.
    Bounds bounds;
    /// For a trigger: the colliders (body ids, ascending) overlapping it at the last check.
    std::vector<BodyId> inside;
    /// For a trigger: `inside` was worked out by a full overlap test since it last joined the queries,
    /// so the next check needs to test only the colliders that changed meanwhile.
    bool insideKnown = false;
    /// Listed among the colliders whose body changed (pose, shape, layer, trigger flag, in or out of
    /// the queries, pairs) since the last trigger check.
    bool changedForTriggers = false;
};

}  // namespace physics
