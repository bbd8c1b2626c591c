#pragma once
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace ui {

class Canvas;
class Graphic;

/// One graphic to draw, in the order drawn (the last is on top).
struct DrawItem {
    /// Valid until objects are next created, destroyed or changed: use the list within one step.
    Graphic* graphic = nullptr;
    /// Its rectangle on the screen, in pixels (origin lower-left, y up).
    Rect rect;
    /// Only the part inside `clip` is shown and hit (scroll views clip their content).
    Rect clip;
    /// The root canvas it belongs to.
    const Canvas* canvas = nullptr;
    /// Multiplies the graphic's colour when drawn: the state of the nearest button or slider on its
    /// object or above it (StateTint); white otherwise.
    math::Vector4 tint{1.0f, 1.0f, 1.0f, 1.0f};
};

/// How the widget on `go` shows its state to the graphics on it and below it: Button::kDisabledTint
/// for an enabled button or slider that is not interactable, Button::kPressedTint for a pressed
/// button, nullopt when `go` carries neither (its parent's state then holds).
std::optional<math::Vector4> StateTint(const engine::GameObject& go);

/// Every enabled graphic on an active object under an enabled root canvas of the running scene or
/// of the objects kept across scene changes, in drawing order: root canvases by `sortingOrder`
/// (equal ones in scene order), and inside each a parent before its children, children in sibling
/// order. Graphics with `raycastTarget` false are listed too (they are drawn, just not hit).
std::vector<DrawItem> CollectDrawList(engine::World& world);

}  // namespace ui
