#pragma once
#include "platform/engine/Component.h"
#include "platform/math/Math.h"

namespace engine {
class TypeRegistry;
}

namespace render {

/// The colour the renderer draws the colliders of its object in (level geometry is drawn from the
/// colliders). Without one, a collider gets its layer's colour from the palette. An alpha of 0 hides
/// the object's colliders (invisible blocking volumes); any other alpha is drawn opaque.
///
/// Scene data: {"type": "ShapeColor", "color": [r, g, b] or "#RRGGBB"}.
class ShapeColor : public engine::Component {
public:
    math::Vector4 color{0.7f, 0.7f, 0.7f, 1.0f};

    /// Registers "ShapeColor" and its field.
    static void Register(engine::TypeRegistry& types);
};

}  // namespace render
