#include "app/AppTypes.h"

#include "app/Autopilot.h"
#include "app/DemoSpawner.h"
#include "app/DemoWalker.h"
#include "menus/MenuTypes.h"
#include "mission/MissionTypes.h"
#include "npc/NpcTypes.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Ui.h"

namespace app {

void RegisterAllTypes(engine::World& world) {
    ui::Install(world);            // the widget types with the EventSystem and Gui services
    render::RegisterTypes(world);  // camera lenses and shape colours are scene data headless too
    npc::RegisterTypes(world);
    mission::RegisterTypes(world);
    menus::RegisterTypes(world);
    if (!engine::FirstRegistration(world, "app")) return;
    engine::TypeRegistry& types = world.types;
    Autopilot::Register(types);
    DemoWalker::Register(types);
    DemoSpawner::Register(types);
}

}  // namespace app
