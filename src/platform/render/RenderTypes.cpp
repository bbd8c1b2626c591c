/*
 * Fills a world's type registry with the renderer's components, after those of the physics, anim,
 * ui and kit modules, so a caller needs only one call for scenes that mix them.
 */
#include "platform/render/RenderTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/kit/KitTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/HeldModel.h"
#include "platform/render/SceneLook.h"
#include "platform/render/ShapeColor.h"
#include "platform/ui/Ui.h"

namespace render {

void RegisterTypes(engine::World& world) {
    // The guard comes before the module calls, so a repeated call for the same world skips those
    // as well.
    if (!engine::FirstRegistration(world, "platform/render")) return;
    physics::RegisterTypes(world);
    anim::RegisterTypes(world);
    ui::RegisterTypes(world);
    kit::RegisterTypes(world);
    engine::TypeRegistry& types = world.types;
    Camera::Register(types);
    ShapeColor::Register(types);
    SceneLook::Register(types);
    HeldModel::Register(types);
}

}  // namespace render
