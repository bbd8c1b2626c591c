#pragma once
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace menus {

/// How the player wants the touch buttons: size and opacity in percent, and mirrored to the left
/// edge for a left-handed player. The defaults are the template's own layout.
struct TouchLayout {
    int sizePercent = 100;
    int opacityPercent = 55;
    bool leftHanded = false;

    /// The stored layout (state::Prefs), or the defaults without a store.
    static TouchLayout Stored();
    bool operator==(const TouchLayout&) const = default;
};

/// Lays out a group of touch buttons, the direct children of one object, from their template
/// rectangles, taken once by `Capture`: size scales each button's rectangle, its distance from the
/// corner it is anchored to and the font of its texts; opacity is the alpha of each button's own
/// image; left-handed mirrors anchors, pivot and position left to right. Applying the defaults gives
/// the template's layout back (opacity aside, which the template gives as 55 %).
class TouchLayoutTarget {
public:
    void Capture(engine::Transform& group);
    void Apply(const TouchLayout& layout) const;
    /// The layout applied last.
    const TouchLayout& Applied() const { return applied; }

private:
    struct Button {
        engine::Ref<ui::RectTransform> rect;
        math::Vector2 anchorMin, anchorMax, pivot, position, size;
        engine::Ref<ui::Image> image;
        std::vector<std::pair<engine::Ref<ui::Text>, int>> texts;
    };
    std::vector<Button> buttons;
    mutable TouchLayout applied;
};

}  // namespace menus
