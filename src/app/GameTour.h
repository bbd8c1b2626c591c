#pragma once
#include <cstdint>
#include <cstdio>

namespace engine {
class World;
}

namespace app {

/// How the headless tour of the game runs.
struct TourOptions {
    /// Levels to clear (at least 1).
    int levels = 1;
    /// Seed of the autopilot's aim.
    std::uint64_t seed = 1;
    /// Seconds of frames the whole tour may take; 0 or less: 600 for each level attempt the tour may
    /// make (levels times retries + 1), plus a minute for the menus.
    double maxSeconds = 0.0;
    /// Where the lines go; null: standard output.
    std::FILE* out = nullptr;
    /// Further attempts at a failed level before the tour gives up on it.
    int retries = 2;
    /// The autopilot plays the levels; without it nobody touches the fire button.
    bool autopilot = true;
    /// Visit the shop after each cleared level.
    bool visitShop = true;
    /// 0: as fast as possible; X: paced at X times real time (sleeps between frames only).
    double speed = 0.0;
};

/// Goes through the game from the screen that is running (the main menu, scene 0, when called after
/// the first load) as a player does, through the UI only: play, the furthest level, start it (past
/// the weapon warning), the autopilot plays it, next on the result screen, the shop to buy and equip
/// the best weapon the coins pay for, and on, for `levels` levels. A failed level is retried up to
/// `retries` times; then the tour goes home and gives up. One line per step, and the mission
/// reporter's lines for each attempt, go to `out`; a first line names the tour and a last one sums it
/// up from the store.
///
/// Call it on a world with the game's types, content and platform installed and a first scene
/// loaded. Returns 0 when the levels were cleared, 1 when the tour got stuck or ran out of time, 2 for
/// bad options or content without levels, 3 when it gave up on a level.
int RunGameTour(engine::World& world, const TourOptions& options);

}  // namespace app
