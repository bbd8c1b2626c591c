#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/engine/Reflect.h"

namespace ui {

void Button::OnPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    if (std::find(pressedBy.begin(), pressedBy.end(), e.pointerId) == pressedBy.end())
        pressedBy.push_back(e.pointerId);
}

void Button::OnPointerUp(const PointerEvent& e) {
    std::erase(pressedBy, e.pointerId);
}

bool Button::WantsClick(int pointerId) const {
    return interactable && IsActiveAndEnabled() &&
           std::find(pressedBy.begin(), pressedBy.end(), pointerId) != pressedBy.end();
}

void Button::OnPointerClick(const PointerEvent&) {
    // Asked again: a handler run by the same up (a pointer-up list on this object) may have
    // switched the button off.
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

void Button::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<Button>(types, "Button");
    if (!info) return;
    engine::AddField<Button>(*info, "interactable", &Button::interactable);
    engine::AddField<Button>(*info, "onClick", &Button::onClick);
}

}  // namespace ui
