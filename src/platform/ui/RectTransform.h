#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldProblem.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace engine {
class TypeRegistry;
}

namespace ui {
class Canvas;

/// The layout of one widget object: a rectangle placed inside its parent's rectangle. Every widget
/// object carries one; the engine transform still gives the hierarchy (parent, children, sibling
/// order) and the scale, while the transform's position and rotation play no part in the layout.
///
/// Units are canvas units: reference pixels of the root canvas (see `Canvas`), x right and y up.
/// With the parent's rectangle P (in the parent's units):
///   - the anchors are the points P.min + anchorMin * P.size and P.min + anchorMax * P.size (0,0 is
///     the parent's lower-left corner, 1,1 its upper-right);
///   - the size is (anchor max point - anchor min point) + sizeDelta: with both anchors equal,
///     sizeDelta is the size itself; with stretched anchors it is what the rectangle adds to the
///     anchored span (negative to inset);
///   - the pivot (0,0 lower-left of this rectangle, 1,1 upper-right) sits at the point that divides
///     the anchors as the pivot divides the rectangle, moved by anchoredPosition;
///   - the scale (the object's transform scale, x and y) scales this rectangle and everything under
///     it about the pivot. A negative scale mirrors, zero collapses (nothing inside can be hit).
///
/// The parent is the nearest ancestor with a rectangle: a RectTransform or the root canvas. An
/// object without a RectTransform inside a canvas is transparent to layout: it covers its parent's
/// rectangle exactly, and so do its children's anchors. An object under no canvas is laid out in
/// screen pixels, but no canvas means it is neither drawn nor hit.
class RectTransform : public engine::Component {
public:
    math::Vector2 anchorMin{0.5f, 0.5f};
    math::Vector2 anchorMax{0.5f, 0.5f};
    math::Vector2 pivot{0.5f, 0.5f};
    math::Vector2 anchoredPosition{0.0f, 0.0f};
    math::Vector2 sizeDelta{100.0f, 100.0f};

    /// The object's transform scale: one value for layout and hierarchy, so game code may set either.
    math::Vector3 LocalScale() const;
    void SetLocalScale(const math::Vector3& s);

    /// This rectangle in its own units, relative to the pivot: (-pivot * size, size).
    Rect LocalRect() const;
    /// Width and height in own units.
    math::Vector2 Size() const { return LocalRect().Size(); }
    /// This rectangle on the screen, in pixels (origin lower-left, y up), computed from the
    /// current screen size, canvas and every ancestor's layout at the time of the call.
    Rect ScreenRect() const;
    /// The root canvas this widget is laid out in, or nullptr when it is under none.
    Canvas* RootCanvas() const;

    /// Registers "RectTransform" with its fields (localScale writes the transform's scale). Scene
    /// data with anchors outside 0..1 or a minimum anchor above the maximum one fails the load.
    static void Register(engine::TypeRegistry& types);
    /// What is wrong with the values scene data gave this widget (the field and why); empty when fine.
    engine::FieldProblem Problem() const;
};

}  // namespace ui
