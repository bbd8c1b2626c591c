#pragma once
#include <cstdint>

namespace mission {

/// How a mission ended. Stored as a 32-bit integer; the numbers are part of the saved and logged form
/// and never change.
enum class LevelConclusion : std::int32_t {
    /// The selected weapon's gun reported magazine and reserve both empty after a shot.
    OUT_OF_AMMO = 0,
    /// The player character died.
    PLAYER_DIED = 1,
    /// The last wave has been wiped out.
    ALL_ENEMIES_KILLED = 2,
};

/// "OUT_OF_AMMO", "PLAYER_DIED" or "ALL_ENEMIES_KILLED"; "LevelConclusion(<n>)" for any other number.
const char* ToString(LevelConclusion conclusion);

}  // namespace mission
