#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/SceneSearch.h"

namespace kit {
class GunComponent;
class LookController;
class NpcBrain;
class PlayerCharacter;
}  // namespace kit

namespace app {

/// The searches of the scene a state hash makes, kept from one hash of a world to the next: the scene is
/// searched again only when its hierarchy changed.
struct StateSearches {
    engine::SceneSearch<kit::PlayerCharacter> players{true};
    engine::SceneSearch<kit::LookController> looks{true};
    engine::SceneSearch<kit::GunComponent> guns{true};
    engine::SceneSearch<kit::NpcBrain> npcs{true};
};

/// A 64-bit fingerprint of what a run's game is now: the clocks (frame count, game time, time scale),
/// the world's random state, the running scene, the player (position, rotation, hit points), every gun
/// (magazine, reserve, reloading), every NPC (position, rotation, alive, hit points, its modes: spawned,
/// hunting, attacked, following, ordered, target in sight, waypoint), the look angles and the saved
/// progress. Two runs of one build with the same seed and inputs give the same hashes frame for frame;
/// the build flags keep the floating point the same in every build type, so they do across builds too.
/// Floats are taken bit for bit (a -0 and a 0 count the same, every NaN as one).
std::uint64_t StateHash(const engine::World& world);
/// The same, with the scene searches kept in `searches` (one world's only).
std::uint64_t StateHash(const engine::World& world, StateSearches& searches);

/// 16 lower-case hexadecimal digits.
std::string HashText(std::uint64_t hash);

/// A fingerprint of a content folder: every file's path (relative, sorted) and bytes. An unreadable
/// folder hashes as an empty one.
std::uint64_t ContentHash(const std::string& folder);

/// The game's version, as recordings name it.
const char* GameVersion();

/// Computes the state hash whenever game time passes a whole second (after everything else of that
/// frame, scene loads included) and hands it on. Game time stands still while the game is paused or a
/// mission has ended, and no second passes then. Removes its frame hook when destroyed.
class SecondTicker {
public:
    using Sink = std::function<void(int second, std::int64_t frame, std::uint64_t hash)>;
    SecondTicker(engine::World& world, Sink sink);
    ~SecondTicker();
    SecondTicker(const SecondTicker&) = delete;
    SecondTicker& operator=(const SecondTicker&) = delete;

private:
    engine::World& world;
    Sink sink;
    StateSearches searches;
    int hook = 0;
    int lastSecond = 0;
};

}  // namespace app
