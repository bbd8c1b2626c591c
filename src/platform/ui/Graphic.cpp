/*
 * Answers where a graphic lies on the screen and whether it takes a point there, working the
 * layout out afresh on each call.
 */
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

bool Graphic::TakesPointerAt(const math::Vector2& p) const {
    if (!raycastTarget) return false;
    for (const engine::Ref<engine::GameObject>& hole : raycastHoles) {
        const engine::GameObject* go = hole.Get();
        // FrameOf climbs the whole parent chain, so the cheaper tests come first.
        if (go && go->IsActiveInHierarchy() && detail::FrameOf(*go).Screen().Contains(p)) return false;
    }
    return true;
}

}  // namespace ui
