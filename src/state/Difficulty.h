#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace state {

/// How hard the enemies are. Regular is the game as it was made; the others scale what makes an
/// enemy dangerous without touching the level content, the rewards or the waves.
enum class Difficulty { Recruit = 0, Regular = 1, Veteran = 2 };

/// The scales one difficulty applies; Regular's are all 1 and heal nothing.
struct DifficultyScale {
    float inaccuracy = 1.0f;        // times an enemy gun's spread
    float reaction = 1.0f;          // times the wait before an enemy fires
    float damageToPlayer = 1.0f;    // times the hit points an enemy shot takes from the player
    float healBetweenWaves = 0.0f;  // hit points given back to the player when a wave is cleared
};

DifficultyScale ScaleOf(Difficulty d);
/// "Recruit", "Regular" or "Veteran".
const char* NameOf(Difficulty d);
/// `name` in capitals, as the screens show a setting's name ("REGULAR").
std::string ShownName(std::string name);
/// The difficulty named `name` (any letter case), or nothing.
std::optional<Difficulty> ParseDifficulty(std::string_view name);

}  // namespace state
