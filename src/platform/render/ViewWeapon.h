#pragma once
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/FrameScene.h"
#include "platform/render/View.h"

namespace kit {
class GunComponent;
}

namespace render {

/// The player's drawn weapon held low and to the right of the view, in view space (metres, +X right,
/// +Y up, +Z forward): its HeldModel's boxes (the shop's model of it, scaled to the model's held
/// `length`) when it has one, else a few boxes that grow longer with the weapon's slot. It kicks
/// back and up after each trigger pull and settles over `kWeaponKickSeconds`; while reloading it
/// tips down and in but stays in sight, empty magazine or not.
///
/// The drawn weapon is the first enabled gun on an active object (only the drawn weapon's object is
/// active); nullptr when the player holds none.
const kit::GunComponent* FindDrawnGun(engine::World& world);

/// Appends the boxes of `gun` as it is at game time `now` (seconds) to `out`.
void AppendViewWeapon(const kit::GunComponent& gun, float now, std::vector<SolidDraw>& out);

/// Where the barrel of `gun` ends, in view space, at rest (its model's front, or the plain gun's).
math::Vector3 MuzzleInView(const kit::GunComponent& gun);
/// Where spent cases leave the gun, in view space, at rest.
math::Vector3 EjectionPortInView();

/// Seconds a shot's kick of the held gun and of the view takes to settle.
inline constexpr float kWeaponKickSeconds = 0.18f;
/// How far a shot kicks, 0 to 1: 1 at the pull, easing back to 0 over kWeaponKickSeconds.
float KickAt(float secondsSinceShot);
/// Degrees the view is pitched up by the drawn gun's last shot at game time `now` (a drawing
/// offset only: the aim the game simulates is left alone).
float ViewKickDegrees(const kit::GunComponent& gun, float now);
/// Largest view kick, degrees, right at the pull.
inline constexpr float kViewKickDegrees = 0.9f;
/// `view` pitched up by the drawn gun's kick (ViewKickDegrees) as the frame is drawn; the fixed
/// overview, and a view with no gun drawn, as they are.
View KickedView(engine::World& world, const View& view);

}  // namespace render
