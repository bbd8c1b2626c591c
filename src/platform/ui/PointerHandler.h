#pragma once
#include <vector>

#include "platform/engine/Event.h"
#include "platform/ui/PointerTarget.h"

namespace engine {
class TypeRegistry;
}

namespace ui {

/// Runs lists of actions when a pointer goes down on the widget and when that pointer goes up again
/// (wherever it is then): the touch action buttons, held while the finger is down.
///
///     "onPointerDown": [{"target": "/Controls", "method": "FireBtn_OnPinterDown"}],
///     "onPointerUp":   [{"target": "/Controls", "method": "FireBtn_OnPointerUp"}]
///
/// Every down is matched by exactly one up: when the widget is disabled, deactivated (hidden) or
/// taken over by a scroll view's drag while a pointer is down on it, its up list runs at that moment,
/// so a hidden fire button never stays held. Destroying the object runs nothing.
class PointerHandler : public PointerTarget {
public:
    engine::ActionList onPointerDown;
    engine::ActionList onPointerUp;
    /// A pointer that goes down here and moves also turns the view, as one over the empty view does
    /// (the window reads it): the fire button, so one thumb fires and aims.
    bool dragLooks = false;

    /// True while a pointer that went down on this widget is still down.
    bool IsPressed() const { return !pressedBy.empty(); }

    /// Registers "PointerHandler": onPointerDown, onPointerUp, dragLooks.
    static void Register(engine::TypeRegistry& types);

    unsigned HandledEvents() const override { return kPress; }

protected:
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override;

private:
    std::vector<int> pressedBy;
};

}  // namespace ui
