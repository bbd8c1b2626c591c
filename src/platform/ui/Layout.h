#pragma once
// Internal to the ui module: the layout frames that turn RectTransform settings into screen
// rectangles. A frame maps one object's own units to screen pixels (screen = origin + scale * local)
// and carries the object's rectangle in those units.
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace ui {
class Canvas;
}

namespace ui::detail {

struct Frame {
    math::Vector2 origin{0.0f, 0.0f};
    math::Vector2 scale{1.0f, 1.0f};
    Rect local;
    /// The root canvas the frame lies in; nullptr outside every canvas.
    const Canvas* canvas = nullptr;

    Rect ToScreen(const Rect& r) const {
        return Rect::FromCorners(origin + scale * r.Min(), origin + scale * r.Max());
    }
    Rect Screen() const { return ToScreen(local); }
};

/// The whole screen in pixels, outside any canvas.
Frame ScreenFrame(engine::World& world);
/// The frame of `go` given its parent's frame: the root canvas frame when `go` carries an enabled
/// canvas and `parent` lies in none, the RectTransform's rectangle when it has one, else `parent`.
Frame ChildFrame(const Frame& parent, const engine::GameObject& go);
/// The frame of `go`, computed from the top of its hierarchy.
Frame FrameOf(const engine::GameObject& go);
/// The frame `go` is laid out in: its parent's frame, or the screen for a root object.
Frame ParentFrameOf(const engine::GameObject& go);

}  // namespace ui::detail
