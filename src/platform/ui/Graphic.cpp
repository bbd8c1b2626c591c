#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace ui {

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

Rect Graphic::ScreenRect() const {
    return detail::FrameOf(gameObject()).Screen();
}

}  // namespace ui
