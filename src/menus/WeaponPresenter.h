#pragma once
#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace menus {

/// The shop's turntable: turns its object about its own up axis, against the clock seen from above,
/// by `rotationSpeed` degrees per second of game time. The shown weapon's model sits under it.
class WeaponPresenter : public engine::Component {
public:
    float rotationSpeed = 1.0f;  // degrees per game second

    /// Registers "WeaponPresenter" with rotationSpeed.
    static void Register(engine::TypeRegistry& types);

protected:
    void Update() override;
};

}  // namespace menus
