#pragma once
#include <vector>

#include "platform/engine/Event.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerTarget.h"

namespace engine {
class TypeRegistry;
}

namespace ui {

/// A push button: a click (pointer down and up on the button) runs `onClick`.
///
/// Click list. Scene data binds methods with one constant argument each,
///     "onClick": [{"target": "/Canvas/Menu", "method": "LevelBtn_OnClick", "arg": 3}],
/// and code adds callbacks with `onClick.AddListener(fn)`; a click runs them all in the order they
/// were added, the scene data's first. `onClick.RemoveAllListeners()` drops every one of them, the
/// scene data's included.
///
/// Clickable state. A button that is not `interactable` still covers what lies beneath it (its
/// graphic takes the pointer as before) but ignores it: no press, no click, nothing passes through.
/// A click counts when the pointer went down on the button while it was interactable and came up
/// over it, and the button is still interactable, active and enabled; a button disabled or
/// deactivated in between loses the press.
///
/// Look. The draw list shows the state (ui::StateTint): while the button is not interactable its
/// graphics and those of its children are drawn with their colours times `kDisabledTint`, while it
/// is pressed times `kPressedTint`.
class Button : public PointerTarget {
public:
    /// Greyed and half see-through: plainly not to be tapped.
    inline static const math::Vector4 kDisabledTint{0.5f, 0.5f, 0.5f, 0.6f};
    /// Darker while held down.
    inline static const math::Vector4 kPressedTint{0.7f, 0.7f, 0.7f, 1.0f};

    engine::ActionList onClick;
    bool interactable = true;

    /// True while a pointer that went down on the button (interactable then) is still down.
    bool IsPressed() const { return !pressedBy.empty(); }

    /// Registers "Button": interactable, onClick.
    static void Register(engine::TypeRegistry& types);

    unsigned HandledEvents() const override { return kPress | kClick; }

protected:
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    bool WantsClick(int pointerId) const override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDisable() override { pressedBy.clear(); }

private:
    std::vector<int> pressedBy;
};

}  // namespace ui
