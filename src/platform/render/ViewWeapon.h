#pragma once
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/FrameScene.h"

namespace kit {
class GunComponent;
}

namespace render {

/// The player's drawn weapon held low and to the right of the view, in view space (metres, +X right,
/// +Y up, +Z forward): its HeldModel's boxes (the shop's model of it) when it has one, else a few
/// boxes that grow longer with the weapon's slot. It kicks back for a moment after each trigger pull
/// and drops out of sight while reloading.
///
/// The drawn weapon is the first enabled gun on an active object (only the drawn weapon's object is
/// active); nullptr when the player holds none.
const kit::GunComponent* FindDrawnGun(engine::World& world);

/// Appends the boxes of `gun` as it is at game time `now` (seconds) to `out`.
void AppendViewWeapon(const kit::GunComponent& gun, float now, std::vector<SolidDraw>& out);

/// Where the barrel ends, in view space, at rest.
math::Vector3 MuzzleInView();

}  // namespace render
