/*
 * Sizes, fades and mirrors a group of touch buttons. `Capture` records each button's rectangle and
 * font sizes, and `Apply` works out its values from that record, not from what is on screen, so
 * repeated layouts do not add up. `Capture` has to come first, while the buttons still have their
 * template layout.
 */
#include "menus/common/TouchLayout.h"

#include <algorithm>
#include <cmath>

#include "state/Prefs.h"

namespace menus {

TouchLayout TouchLayout::Stored() {
    TouchLayout layout;
    if (const state::Prefs* prefs = state::Prefs::Instance()) {
        layout.sizePercent = prefs->TouchButtonSize();
        layout.opacityPercent = prefs->TouchButtonOpacity();
        layout.leftHanded = prefs->IsTouchLeftHanded();
    }
    return layout;
}

void TouchLayoutTarget::Capture(engine::Transform& group) {
    buttons.clear();
    for (int i = 0; i < group.ChildCount(); ++i) {
        engine::GameObject& go = group.GetChild(i)->gameObject();
        auto* rt = go.GetComponent<ui::RectTransform>();
        // A child without a rectangle is left out of the record, so `Apply` does not touch it.
        if (!rt) continue;
        Button b{rt,
                 rt->anchorMin,
                 rt->anchorMax,
                 rt->pivot,
                 rt->anchoredPosition,
                 rt->sizeDelta,
                 go.GetComponent<ui::Image>(),
                 {}};
        for (ui::Text* t : go.GetComponentsInChildren<ui::Text>(true)) b.texts.emplace_back(t, t->fontSize);
        buttons.push_back(std::move(b));
    }
}

void TouchLayoutTarget::Apply(const TouchLayout& layout) const {
    applied = layout;
    const float scale = float(layout.sizePercent) / 100.0f;
    const float alpha = std::clamp(float(layout.opacityPercent) / 100.0f, 0.0f, 1.0f);
    for (const Button& b : buttons) {
        ui::RectTransform* rt = b.rect.Get();
        if (!rt) continue;
        rt->anchorMin = b.anchorMin;
        rt->anchorMax = b.anchorMax;
        rt->pivot = b.pivot;
        // At 150 percent a position of (-40, 30) becomes (-60, 45).
        rt->anchoredPosition = b.position * scale;
        rt->sizeDelta = b.size * scale;
        if (layout.leftHanded) {
            // Minimum and maximum trade places so the minimum stays the smaller: anchors 0.75 to 1
            // become 0 to 0.25. The scaled x of -60 then turns into 60.
            rt->anchorMin.x = 1.0f - b.anchorMax.x;
            rt->anchorMax.x = 1.0f - b.anchorMin.x;
            rt->pivot.x = 1.0f - b.pivot.x;
            rt->anchoredPosition.x = -rt->anchoredPosition.x;
        }
        if (ui::Image* img = b.image.Get()) img->color.a = alpha;
        // A font of 15 at 150 percent gives 22.5, rounded to 23; the result does not fall below 1.
        for (const auto& [text, size] : b.texts)
            if (ui::Text* t = text.Get()) t->fontSize = std::max(1, int(std::lround(float(size) * scale)));
    }
}

}  // namespace menus
