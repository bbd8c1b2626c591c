#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "state/Level.h"

namespace state {

/// The level catalogue, at resource path "Data/Levels/LevelsInfo": entry i is the level with level
/// index i, played in scene number `firstLevelIndex` + i.
class LevelsInfo : public engine::Asset {
public:
    static constexpr const char* kResourcePath = "Data/Levels/LevelsInfo";
    std::vector<const Level*> levels;

    static void Register(engine::TypeRegistry& types);
};

}  // namespace state
