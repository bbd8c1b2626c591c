/*
 * Remembers which pointers hold the widget, so that the up list runs once per held pointer,
 * whether the release or the disabling comes first.
 */
#include "platform/ui/PointerHandler.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/Registration.h"

namespace ui {

void PointerHandler::OnPointerDown(const PointerEvent& e) {
    // A repeated down by the same pointer is recorded once, yet still runs the down list.
    if (std::find(pressedBy.begin(), pressedBy.end(), e.pointerId) == pressedBy.end())
        pressedBy.push_back(e.pointerId);
    onPointerDown.Invoke();
}

void PointerHandler::OnPointerUp(const PointerEvent& e) {
    const auto it = std::find(pressedBy.begin(), pressedBy.end(), e.pointerId);
    if (it == pressedBy.end()) return;  // released already (hidden in between)
    // Erased before the actions run, so that an OnDisable they bring about does not count this
    // pointer again.
    pressedBy.erase(it);
    onPointerUp.Invoke();
}

void PointerHandler::OnDisable() {
    if (pressedBy.empty()) return;
    // The count outlives the clearing: with two fingers held the up list runs twice, and their
    // later ups find nothing.
    const std::size_t held = pressedBy.size();
    pressedBy.clear();
    if (gameObject().IsPendingDestroy()) return;  // going away with its scene: nobody to tell
    for (std::size_t i = 0; i < held; ++i) onPointerUp.Invoke();
}

void PointerHandler::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = detail::NewComponentType<PointerHandler>(types, "PointerHandler");
    if (!info) return;
    detail::AddField<PointerHandler>(*info, "onPointerDown", &PointerHandler::onPointerDown);
    detail::AddField<PointerHandler>(*info, "onPointerUp", &PointerHandler::onPointerUp);
    detail::AddField<PointerHandler>(*info, "dragLooks", &PointerHandler::dragLooks);
}

}  // namespace ui
