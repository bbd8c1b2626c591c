#pragma once
#include <string_view>

#include "platform/math/Math.h"

// The renderer's colours: what level geometry, NPC factions and effects are drawn in when the
// scene says nothing itself. Colours are red, green, blue, alpha in 0..1.
namespace render::palette {

/// Sky and fog.
inline const math::Vector4 kSky{0.52f, 0.68f, 0.85f, 1.0f};
/// The player's weapon held in view.
inline const math::Vector4 kWeapon{0.16f, 0.17f, 0.19f, 1.0f};
/// Skin of the NPC figures' heads and hands.
inline const math::Vector4 kSkin{0.86f, 0.70f, 0.56f, 1.0f};
inline const math::Vector4 kMuzzleFlash{1.0f, 0.82f, 0.35f, 1.0f};
inline const math::Vector4 kHitMark{0.08f, 0.07f, 0.06f, 1.0f};
/// Impact puffs: sparks off metal, dust off the rest, blood off soldiers; spent brass.
inline const math::Vector4 kSparks{1.0f, 0.78f, 0.36f, 1.0f};
inline const math::Vector4 kDust{0.62f, 0.56f, 0.47f, 1.0f};
inline const math::Vector4 kBlood{0.55f, 0.03f, 0.03f, 1.0f};
inline const math::Vector4 kBrass{0.78f, 0.6f, 0.25f, 1.0f};

/// A collider's colour by its object's layer (0 level geometry concrete grey, 10 ground and props
/// earth brown, anything else light grey), made a little lighter or darker by the object's name so
/// that neighbouring boxes of one layer stay apart. The same name gives the same colour every run.
math::Vector4 ForLayer(int layer, std::string_view objectName);

/// Body colour of an NPC figure by faction: 1 (the player's side) blue, 2 red, 3 amber, any other
/// number grey.
math::Vector4 ForFaction(int faction);

}  // namespace render::palette
