#pragma once
#include "platform/engine/FieldProblem.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Rect.h"

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace ui {
class RectTransform;

/// A horizontal scroll view: a `content` rectangle wider than the `viewport` slides sideways under
/// it. The scroll view owns the content's horizontal anchored position; its normalised position is
/// the truth:
///   0 puts the content's left edge on the viewport's left edge (the first tile),
///   1 puts the content's right edge on the viewport's right edge (the last tile),
/// and values between slide linearly. Content no wider than the viewport sits at its left edge.
/// The content follows the position when it is set, when the pointer drags it, at Start and again
/// after every frame's updates (so content that grows or a screen that changes size stays right).
///
/// Dragging (past the drag threshold) moves the content with the pointer; a drag that starts on a
/// button or pointer handler inside the content takes the press away from it (it gets its pointer-up
/// and no click). The viewport (the scroll view's own rectangle when `viewport` is empty) clips its
/// descendants: they are drawn and hit only inside it.
class ScrollRect : public PointerTarget {
public:
    engine::Ref<RectTransform> content;
    engine::Ref<RectTransform> viewport;

    /// 0..1, see above.
    float HorizontalNormalizedPosition() const { return position; }
    /// Sets the position clamped to 0..1 and moves the content at once. A value that is not a
    /// number is refused with an error line and the position stays.
    void SetHorizontalNormalizedPosition(float p);

    /// The object whose rectangle clips: the viewport's, or this one's.
    const engine::GameObject& ViewportObject() const;
    /// The viewport's rectangle on the screen.
    Rect ViewRect() const;

    /// Registers "ScrollRect": content, viewport, horizontalNormalizedPosition (0..1; scene data
    /// outside that range fails the load naming the field).
    static void Register(engine::TypeRegistry& types);
    /// What is wrong with the values scene data gave this widget (the field and why); empty when fine.
    engine::FieldProblem Problem() const;

    unsigned HandledEvents() const override { return kDrag; }

protected:
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void OnDrag(const PointerEvent& e) override;

private:
    /// Moves the content's anchored position so that the position above holds on the screen.
    void Apply();

    float position = 0.0f;
};

}  // namespace ui
