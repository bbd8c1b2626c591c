#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace ui {

class RectTransform;

/// Base of the widgets that draw something (text, image, raw image): a colour and whether the
/// widget takes the pointer. A graphic fills its object's rectangle (the parent's rectangle when the
/// object has no RectTransform). Only graphics are hit by the pointer: an event goes to the
/// top-most enabled graphic with `raycastTarget` under the pointer on an active object, and from
/// there to the nearest widget on that object or its ancestors that handles it (see EventSystem).
class Graphic : public engine::Component {
public:
    /// Colour or tint, red, green, blue, alpha in 0..1. Scene data: [r, g, b, a], [r, g, b] or "#RRGGBB[AA]".
    math::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// When false the pointer passes through this graphic to whatever lies below it.
    bool raycastTarget = true;
    /// Objects whose screen rectangles the pointer passes through although this graphic takes it
    /// elsewhere: a modal dim that leaves one button beneath it reachable. An inactive or destroyed
    /// object opens no hole. Set by code, not scene data.
    std::vector<engine::Ref<engine::GameObject>> raycastHoles;

    /// True when the graphic takes the pointer at `screenPoint` (raycastTarget, and no hole there);
    /// the caller has already found the point inside the graphic's rectangle.
    bool TakesPointerAt(const math::Vector2& screenPoint) const;

    /// The object's RectTransform, or nullptr.
    RectTransform* GetRectTransform() const;
    /// The rectangle the graphic fills on the screen, in pixels (origin lower-left, y up).
    Rect ScreenRect() const;

protected:
    Graphic() = default;
};

}  // namespace ui
