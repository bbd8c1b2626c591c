#pragma once
#include "platform/engine/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Materials.h"

namespace engine {
class TypeRegistry;
}

namespace render {

/// The colour the renderer draws the colliders of its object in (level geometry is drawn from the
/// colliders). Without one, a collider gets its layer's colour from the palette. An alpha of 0 hides
/// the object's colliders (invisible blocking volumes); any other alpha is drawn opaque.
///
/// The surface pattern is `material` when given, else the default for the object's name and layer
/// (see DefaultMaterial); the colour tints it.
///
/// Scene data: {"type": "ShapeColor", "color": [r, g, b] or "#RRGGBB", "material": "brick"}; an
/// unknown material name fails the load naming the known ones.
class ShapeColor : public engine::Component {
public:
    math::Vector4 color{0.7f, 0.7f, 0.7f, 1.0f};
    std::optional<Material> material;

    /// Registers "ShapeColor" and its field.
    static void Register(engine::TypeRegistry& types);
};

}  // namespace render
