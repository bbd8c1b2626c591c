/*
 * Works out an object's screen frame by recursion: FrameOf asks ParentFrameOf, which climbs to the
 * root and starts from the screen size, and ChildFrame then applies one object's settings per
 * level on the way back. No frame is kept between calls.
 */
#include "platform/ui/Layout.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace ui::detail {

Frame ScreenFrame(engine::World& world) {
    const EventSystem& es = EventSystem::Of(world);
    Frame f;
    f.local = {0.0f, 0.0f, float(es.ScreenWidth()), float(es.ScreenHeight())};
    return f;
}

Frame ChildFrame(const Frame& parent, const engine::GameObject& go) {
    // Only the outermost enabled canvas sets the scale; its own RectTransform is not read, and a
    // canvas nested in it is laid out like any other object.
    if (!parent.canvas) {
        const Canvas* canvas = go.GetComponent<Canvas>();
        if (canvas && canvas->IsEnabled()) {
            const float w = parent.local.width, h = parent.local.height;
            const float s = canvas->ScaleFactorFor(w, h);
            Frame f;
            f.scale = {s, s};
            f.local = {0.0f, 0.0f, w / s, h / s};
            f.canvas = canvas;
            return f;
        }
    }
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) return parent;
    const Rect& p = parent.local;
    const math::Vector2 aMin = p.Min() + rt->anchorMin * p.Size();
    const math::Vector2 aMax = p.Min() + rt->anchorMax * p.Size();
    const math::Vector2 size = (aMax - aMin) + rt->sizeDelta;
    // Parent from 0 to 200 wide, anchors 0 and 1, sizeDelta -20, pivot 0.5, no offset: size is
    // 180, pivotAt 100, and the rectangle runs from 10 to 190.
    const math::Vector2 pivotAt = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
    const math::Vector3 s = go.transform().LocalScale();
    Frame f;
    f.origin = parent.origin + parent.scale * pivotAt;
    f.scale = parent.scale * math::Vector2(s.x, s.y);
    f.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    f.canvas = parent.canvas;
    return f;
}

Frame ParentFrameOf(const engine::GameObject& go) {
    const engine::Transform* parent = go.transform().Parent();
    return parent ? FrameOf(parent->gameObject()) : ScreenFrame(go.world());
}

Frame FrameOf(const engine::GameObject& go) {
    return ChildFrame(ParentFrameOf(go), go);
}

}  // namespace ui::detail
