/*
 * Registers the component under its scene name and binds both fields, doing nothing when the name
 * is already known.
 */
#include "platform/render/ShapeColor.h"

#include "platform/engine/Reflect.h"

namespace render {

void ShapeColor::Register(engine::TypeRegistry& types) {
    if (types.Find("ShapeColor")) return;
    engine::RegisterComponent<ShapeColor>(types, "ShapeColor")
        .Field("color", &ShapeColor::color)
        .Field("material", &ShapeColor::material);
}

}  // namespace render
