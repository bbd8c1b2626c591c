/*
 * Registers the widget component types and sprite loaders with a world and brings up the two
 * services that widgets rely on.
 */
#include "platform/ui/Ui.h"

#include "platform/engine/Registration.h"
#include "platform/engine/World.h"

namespace ui {

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "platform/ui")) return;
    engine::TypeRegistry& types = world.types;
    RectTransform::Register(types);
    Canvas::Register(types);
    Text::Register(types);
    Image::Register(types);
    RawImage::Register(types);
    Button::Register(types);
    Slider::Register(types);
    ScrollRect::Register(types);
    PointerHandler::Register(types);
    Sprite::RegisterLoaders(world.resources);
}

void Install(engine::World& world) {
    RegisterTypes(world);
    // Both calls are made for their effect of adding the service; the returned objects are not
    // needed here.
    EventSystem::Of(world);
    Gui::Of(world);
}

}  // namespace ui
