#include "platform/render/Registration.h"

#include "platform/render/Camera.h"
#include "platform/render/SceneLook.h"
#include "platform/render/ShapeColor.h"

namespace render {

void RegisterRender(engine::TypeRegistry& types) {
    Camera::Register(types);
    ShapeColor::Register(types);
    SceneLook::Register(types);
}

}  // namespace render
