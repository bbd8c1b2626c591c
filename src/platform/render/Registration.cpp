/*
 * Registers four component types in the registry it is given; unlike RegisterTypes it has no guard
 * and brings in no other module's types.
 */
#include "platform/render/Registration.h"

#include "platform/render/Camera.h"
#include "platform/render/HeldModel.h"
#include "platform/render/SceneLook.h"
#include "platform/render/ShapeColor.h"

namespace render {

void RegisterRender(engine::TypeRegistry& types) {
    Camera::Register(types);
    ShapeColor::Register(types);
    SceneLook::Register(types);
    HeldModel::Register(types);
}

}  // namespace render
