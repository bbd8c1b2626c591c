#pragma once
#include <cstdint>
#include <string>

#include "platform/physics/QueryOptions.h"

namespace engine {
class World;
}

namespace app {

/// Layers whose static colliders make the walkable level: level geometry and ground/props.
inline constexpr std::uint32_t kNavigationLayers = physics::LayerMask({0, 10});

/// The services a played game stands on: saved progress in `dataDir`, navigation baked from the
/// level colliders (installed before physics so agents move before the trigger check), physics, and
/// the ad network seeded with `seed`.
void InstallPlatform(engine::World& world, const std::string& dataDir, std::uint64_t seed);

/// Where the cross-promotion boxes fetch their data file (the command line's --promo-url; empty: the
/// boxes show their loading indicator).
void SetPromotionUrl(engine::World& world, const std::string& url);

}  // namespace app
