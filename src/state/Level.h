#pragma once
#include <string>

#include "platform/engine/Engine.h"

namespace state {

class Weapon;

/// One level record of the catalogue.
class Level : public engine::Asset {
public:
    std::string description = "Level description...";  // free text; no screen shows it
    int clearReward = 100;                             // coins for clearing the level
    int rewardPerHeadshot = 20;                        // coins per headshot in the level
    const Weapon* recommendedWeapon = nullptr;         // a record of the weapon catalogue

    static void Register(engine::TypeRegistry& types);
};

}  // namespace state
