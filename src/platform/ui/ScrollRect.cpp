/*
 * Turns one stored number, the normalised position, into the content's place on the screen.
 * Setting or dragging changes that number, then `Apply` measures both rectangles and shifts the
 * content by the difference. `Apply` also runs at Start and on every LateUpdate, so an anchored x
 * written elsewhere is overwritten.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace ui {

const engine::GameObject& ScrollRect::ViewportObject() const {
    if (const RectTransform* v = viewport.Get()) return v->gameObject();
    return gameObject();
}

Rect ScrollRect::ViewRect() const {
    return detail::FrameOf(ViewportObject()).Screen();
}

void ScrollRect::SetHorizontalNormalizedPosition(float p) {
    // NaN must be caught here: both comparisons of the clamp below are false for it, so it would
    // be stored.
    if (std::isnan(p)) {
        world().log.Error("ScrollRect " + gameObject().Path() + ": the position is not a number; it stays " +
                          math::NumberText(position));
        return;
    }
    position = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    Apply();
}

// Works by correction: it measures where the content is and moves it by what is missing, so
// anchors and pivot need no special handling. With a view at x 100, 300 wide, content 500 wide and
// position 0.5, 200 pixels are hidden and the left edge belongs at 0. Content now at 100 under a
// parent scale of 2 moves by -50 units.
void ScrollRect::Apply() {
    RectTransform* c = content.Get();
    if (!c) return;
    const Rect view = ViewRect();
    const Rect now = c->ScreenRect();
    const float hidden = now.width - view.width;
    const float wantedLeft = view.x - (hidden > 0.0f ? position * hidden : 0.0f);
    // Screen pixels to the units the content is laid out in: its parent's scale.
    const detail::Frame parent = detail::ParentFrameOf(c->gameObject());
    // A collapsed parent has no units to convert to, and dividing by its scale would give no
    // usable shift.
    if (parent.scale.x == 0.0f || !std::isfinite(parent.scale.x)) return;
    const float delta = (wantedLeft - now.x) / parent.scale.x;
    if (std::isfinite(delta) && delta != 0.0f) c->anchoredPosition.x += delta;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    const RectTransform* c = content.Get();
    if (!c) return;
    const float hidden = c->ScreenRect().width - ViewRect().width;
    // Content that fits has nothing to scroll, and this also keeps the division below away from
    // zero. With 200 pixels hidden, a drag of 20 to the right takes position 0.5 to 0.4.
    if (!(hidden > 0.0f)) return;
    // The content follows the finger: moving right shows what lies to the left.
    SetHorizontalNormalizedPosition(position - e.delta.x / hidden);
}

engine::FieldProblem ScrollRect::Problem() const {
    // Written as a negated range test so that NaN is refused as well.
    if (!(position >= 0.0f && position <= 1.0f))
        return {"horizontalNormalizedPosition",
                "horizontalNormalizedPosition must lie between 0 and 1, got " + math::NumberText(position)};
    return {};
}

void ScrollRect::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<ScrollRect>(types, "ScrollRect");
    if (!info) return;
    engine::AddField<ScrollRect>(*info, "content", &ScrollRect::content);
    engine::AddField<ScrollRect>(*info, "viewport", &ScrollRect::viewport);
    engine::AddCheckedField<ScrollRect>(*info, "horizontalNormalizedPosition", &ScrollRect::position);
}

}  // namespace ui
