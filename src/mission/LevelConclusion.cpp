#include "mission/LevelConclusion.h"

#include <cstdio>

namespace mission {

const char* ToString(LevelConclusion conclusion) {
    switch (conclusion) {
        case LevelConclusion::OUT_OF_AMMO:
            return "OUT_OF_AMMO";
        case LevelConclusion::PLAYER_DIED:
            return "PLAYER_DIED";
        case LevelConclusion::ALL_ENEMIES_KILLED:
            return "ALL_ENEMIES_KILLED";
    }
    // A number that came in from outside the three; thread_local keeps the text alive for the caller.
    thread_local char other[32];
    std::snprintf(other, sizeof other, "LevelConclusion(%d)", int(conclusion));
    return other;
}

}  // namespace mission
