#include "platform/ui/Ui.h"

#include "platform/engine/World.h"

namespace ui {

void RegisterUi(engine::TypeRegistry& types) {
    RectTransform::Register(types);
    Canvas::Register(types);
    Text::Register(types);
    Image::Register(types);
    RawImage::Register(types);
    Button::Register(types);
    Slider::Register(types);
    ScrollRect::Register(types);
    PointerHandler::Register(types);
}

void Install(engine::World& world) {
    RegisterUi(world.types);
    Sprite::RegisterLoaders(world.resources);
    EventSystem::Of(world);
    Gui::Of(world);
}

}  // namespace ui
