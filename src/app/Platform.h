#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "platform/settings/Entry.h"
#include "state/Difficulty.h"

#include "platform/physics/QueryOptions.h"

namespace engine {
class World;
}

namespace app {

/// Layers whose static colliders make the walkable level: level geometry and ground/props.
inline constexpr std::uint32_t kNavigationLayers = physics::LayerMask({0, 10});

/// How a played game meets the world outside.
struct PlatformOptions {
    /// A person at the window: he closes adverts and answers the consent form himself. Headless, the
    /// viewer closes adverts after their set time, answers the consent form with a tap on "not
    /// personalised", and every advert happening is printed as an "ads: ..." line.
    bool window = false;
    /// No network: adverts never fill and downloads fail at once (--offline).
    bool offline = false;
    /// Headless: a tapper answers the consent form. Off for a replay, whose recording holds its taps.
    bool tapConsent = true;
    /// When set, receives the saved progress as the store opened, before anything here writes to it
    /// (the session count): what a recording of the run begins with.
    std::vector<settings::Entry>* saveAtStart = nullptr;
    /// When set, stored as the player's difficulty before `saveAtStart` is taken, so a recording of
    /// the run begins with it (the command line's --difficulty).
    std::optional<state::Difficulty> difficulty = std::nullopt;
};

/// The services a played game stands on: saved progress in `dataDir`, navigation baked from the
/// level colliders (installed before physics so agents move before the trigger check), physics, and
/// the ad network seeded with `seed` with the store's policies (interstitials 60 s apart, none in a
/// first session's first level, consent asked before any request and kept in the save file) and
/// the screen that shows its adverts.
void InstallPlatform(engine::World& world, const std::string& dataDir, std::uint64_t seed,
                     const PlatformOptions& options = {});

/// Where the cross-promotion boxes fetch their data file (the command line's --promo-url; empty: the
/// boxes show their loading indicator).
void SetPromotionUrl(engine::World& world, const std::string& url);

}  // namespace app
