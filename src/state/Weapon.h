#pragma once
#include <string>

#include "platform/engine/Engine.h"

namespace ui {
class Sprite;
}

namespace state {

/// One weapon record of the catalogue (one asset per weapon; its asset name must equal the name of the
/// player's gun object in every level scene).
class Weapon : public engine::Asset {
public:
    std::string weaponName = "New Weapon";          // display name in the shop and level information
    const ui::Sprite* weaponImage = nullptr;        // picture on the shop button and in the level information
    const engine::Template* weaponModel = nullptr;  // model placed on the shop's turntable
    int price = 0;                                  // coins; 0 marks a free weapon
    float damage = 0.0f;                            // per shot; the mission truncates it to a whole number
    int ammo = 0;                                   // reserve given to the gun
    int magazineSize = 0;                           // magazine capacity given to the gun
    float inaccuracy = 0.0f;                        // shot spread; lower is more accurate

    static void Register(engine::TypeRegistry& types);
};

}  // namespace state
