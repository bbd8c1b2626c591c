#pragma once
// Everything a component needs for widgets, and the module's registration calls.
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/ValueChangedEvent.h"

namespace engine {
class World;
}  // namespace engine

namespace ui {

/// Registers the widget components for scene data (RectTransform, Canvas, Text, Image, RawImage,
/// Button, Slider, ScrollRect and PointerHandler) and the sprite loaders (".png", ".jpg", ".jpeg").
/// A second call adds nothing.
void RegisterTypes(engine::World& world);

/// Everything a world needs for widgets: `RegisterTypes` and the EventSystem and Gui services. Call once per
/// world before scene data is loaded (the application at boot, test fixtures); a second call changes nothing.
/// A canvas that wakes adds the two services itself, but labels drawn by a scene without a canvas need this
/// call.
void Install(engine::World& world);

}  // namespace ui
