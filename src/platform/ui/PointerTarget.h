#pragma once
#include "platform/engine/Component.h"
#include "platform/math/Math.h"

namespace ui {

/// One pointer event as a widget receives it. Positions are screen pixels (origin lower-left, y up).
struct PointerEvent {
    /// Which finger (or the mouse, 0). Each pointer is followed on its own.
    int pointerId = 0;
    /// Where the pointer is now.
    math::Vector2 position{0.0f, 0.0f};
    /// Where it went down.
    math::Vector2 pressPosition{0.0f, 0.0f};
    /// How far it moved since the pointer's previous event (drags).
    math::Vector2 delta{0.0f, 0.0f};
};

/// Base of the widgets that take pointer events (button, slider, scroll view, pointer handler).
/// The EventSystem calls them in the input step of the frame; see there for who receives what.
class PointerTarget : public engine::Component {
public:
    /// The kinds of event a widget takes, as bits.
    enum : unsigned {
        kPress = 1,  // pointer down and pointer up
        kClick = 2,  // down and up on the same widget
        kDrag = 4,   // moves while down, past the drag threshold
    };
    virtual unsigned HandledEvents() const = 0;

protected:
    friend class EventSystem;
    PointerTarget() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    /// Sent to the widget that got the down, wherever the pointer is when it goes up, and also when
    /// a drag taken over by a scroll view cancels the press.
    virtual void OnPointerUp(const PointerEvent&) {}
    /// Whether a click by this pointer would do something now (asked before the up is delivered).
    virtual bool WantsClick(int /*pointerId*/) const { return false; }
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
};

}  // namespace ui
