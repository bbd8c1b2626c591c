#pragma once
#include "platform/engine/Component.h"
#include "platform/math/Math.h"

namespace engine {
class TypeRegistry;
class World;
}  // namespace engine

namespace render {

/// How a scene's 3D view is lit and coloured: the sun, the ambient light from sky and ground, the
/// sky's gradient and the distance fog. Colours are linear red, green, blue in 0..1 (alpha unused).
struct Look {
    /// Unit vector towards the sun.
    math::Vector3 sunDirection = glm::normalize(math::Vector3{-0.45f, 0.8f, -0.35f});
    math::Vector3 sunColor{1.0f, 0.95f, 0.86f};
    /// Ambient light from above (the sky's) and from below (what the ground throws back).
    math::Vector3 skyAmbient{0.46f, 0.55f, 0.68f};
    math::Vector3 groundAmbient{0.34f, 0.30f, 0.25f};
    /// The sky straight up and at the horizon.
    math::Vector3 skyTop{0.25f, 0.47f, 0.78f};
    math::Vector3 skyHorizon{0.70f, 0.80f, 0.90f};
    math::Vector3 fogColor{0.70f, 0.80f, 0.90f};
    /// Share of the light lost to fog per metre (0: clear air).
    float fogDensity = 0.006f;
    /// Overall brightness before the tone curve.
    float exposure = 1.0f;
};

/// The scene data side of a `Look`: one on an active object sets the look of its scene (the first
/// enabled one found wins; without one the default look above is used).
///
/// Scene data: {"type": "SceneLook", "sunDirection": [x, y, z], "sunColor": "#RRGGBB",
/// "skyAmbient": ..., "groundAmbient": ..., "skyTop": ..., "skyHorizon": ..., "fogColor": ...,
/// "fogDensity": 0.006, "exposure": 1.0}; every field may be left out. A sun direction at or below the
/// horizon, a negative fog density or an exposure not above 0 fails the load naming the field.
class SceneLook : public engine::Component {
public:
    Look look;

    /// The look of `world`: its first enabled SceneLook's, else the default.
    static Look Of(const engine::World& world);
    static void Register(engine::TypeRegistry& types);
};

}  // namespace render
