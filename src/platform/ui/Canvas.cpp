/*
 * Turns the screen size into a canvas's scale and extent, and checks the settings that feed them.
 * ScaleFactor and Size read the screen from the world's EventSystem at each call and store
 * nothing, so a new screen size shows at the next call. Problem reports bad values, while
 * ScaleFactorFor still computes with them by substituting defaults.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"

namespace ui {

namespace {
constexpr float kDefaultWidth = 1920.0f;
constexpr float kDefaultHeight = 1080.0f;
// The finite test turns away infinity and NaN, which the logarithms below would otherwise carry
// into the layout.
bool Usable(float v) {
    return std::isfinite(v) && v > 0.0f;
}
}  // namespace

float Canvas::ScaleFactorFor(float width, float height) const {
    if (!Usable(width) || !Usable(height)) return 1.0f;
    const float refW = Usable(referenceResolution.x) ? referenceResolution.x : kDefaultWidth;
    const float refH = Usable(referenceResolution.y) ? referenceResolution.y : kDefaultHeight;
    // NaN fails the range test too and so becomes 0.5.
    const float m = matchWidthOrHeight >= 0.0f && matchWidthOrHeight <= 1.0f ? matchWidthOrHeight : 0.5f;
    // Blending the logarithms keeps the result between the two ratios and symmetric: a screen twice
    // as wide and half as tall as the reference scales by 1 at m = 0.5.
    const float logBlend = (1.0f - m) * std::log2(width / refW) + m * std::log2(height / refH);
    // A 3840 x 1080 screen against 1920 x 1080 at m = 0.5 blends log2(2) = 1 and log2(1) = 0 to
    // 0.5, and 2^0.5 gives about 1.414.
    return std::exp2(logBlend);
}

float Canvas::ScaleFactor() const {
    const EventSystem& es = EventSystem::Of(world());
    return ScaleFactorFor(float(es.ScreenWidth()), float(es.ScreenHeight()));
}

math::Vector2 Canvas::Size() const {
    const EventSystem& es = EventSystem::Of(world());
    const float s = ScaleFactor();
    return {float(es.ScreenWidth()) / s, float(es.ScreenHeight()) / s};
}

void Canvas::Awake() {
    EventSystem::Of(world());
    Gui::Of(world());
}

engine::FieldProblem Canvas::Problem() const {
    if (!Usable(referenceResolution.x) || !Usable(referenceResolution.y))
        return {"referenceResolution", "the reference resolution must be above 0 in both directions, got [" +
                                           math::NumberText(referenceResolution.x) + ", " +
                                           math::NumberText(referenceResolution.y) + "]"};
    // Negating the whole range test reports NaN as well, which `< 0 || > 1` would let through.
    if (!(matchWidthOrHeight >= 0.0f && matchWidthOrHeight <= 1.0f))
        return {"matchWidthOrHeight",
                "matchWidthOrHeight must lie between 0 and 1, got " + math::NumberText(matchWidthOrHeight)};
    return {};
}

void Canvas::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<Canvas>(types, "Canvas");
    if (!info) return;
    engine::AddCheckedField<Canvas>(*info, "referenceResolution", &Canvas::referenceResolution);
    engine::AddCheckedField<Canvas>(*info, "matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    engine::AddField<Canvas>(*info, "sortingOrder", &Canvas::sortingOrder);
}

}  // namespace ui
