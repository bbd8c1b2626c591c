/*
 * Funnels value changes made after waking through `Set`, which constrains the number, stores it,
 * moves the fill and handle, and then notifies if asked. The pointer handlers turn a screen
 * position into a value and take the same path. `heldBy` remembers which pointer went down, so
 * that a release is matched to its hold.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"
#include "platform/ui/RectTransform.h"

namespace ui {

float Slider::NormalizedValue() const {
    const float span = maxValue - minValue;
    // An empty or inverted range has no proportion to show; returning 0 also avoids dividing by
    // zero.
    if (!(span > 0.0f)) return 0.0f;
    const float t = (value - minValue) / span;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

float Slider::Constrain(float v) const {
    // Lower end first, so an inverted range in the middle of moving it gives the minimum.
    v = v < minValue ? minValue : (v > maxValue ? maxValue : v);
    if (wholeNumbers) v = math::RoundHalfEven(v);
    return v;
}

// `what` names the refused input in the error line. The value is stored and the visuals updated
// before listeners run, so a listener reads the new state, and one that sets the same value again
// stops at the equality test.
void Slider::Set(float v, bool notify, const char* what) {
    if (std::isnan(v)) {
        world().log.Error("Slider " + gameObject().Path() + ": " + what +
                          " is not a number; the value stays " + math::NumberText(value));
        return;
    }
    const float next = Constrain(v);
    if (next == value) return;
    value = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float v) {
    Set(v, true, "the value");
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false, "the value");
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) {
        world().log.Error("Slider " + gameObject().Path() +
                          ": the minimum is not a finite number; it stays " + math::NumberText(minValue));
        return;
    }
    minValue = v;
    // Passing the current value back in pulls it into the new range. With 0..1 and value 0.5, a
    // minimum of 5 makes the value 5.
    Set(value, true, "the value");
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) {
        world().log.Error("Slider " + gameObject().Path() +
                          ": the maximum is not a finite number; it stays " + math::NumberText(maxValue));
        return;
    }
    maxValue = v;
    Set(value, true, "the value");
    // Needed even when the value stays, because `Set` then returns early: value 0.5 in 0..1 sits
    // at 0.5, but with a maximum of 2 it belongs at 0.25.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers = on;
    Set(value, true, "the value");
}

// Assigns directly instead of calling `Set`, so waking notifies nobody, and the visuals are laid
// out even if the value was already right.
void Slider::Awake() {
    value = Constrain(value);
    UpdateVisuals();
}

// Maps the horizontal position only. On a slider at x 100, 200 wide, with range 0..10, a pointer
// at 150 gives 0.25 and so 2.5. Points beyond the edges give the ends.
void Slider::SetFromPointer(const math::Vector2& screenPoint) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->ScreenRect();
    if (!(r.width > 0.0f)) return;
    float t = (screenPoint.x - r.x) / r.width;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    // Recorded before the value moves, so `IsHeld` is already true for listeners of that first
    // change.
    heldBy = e.pointerId;
    SetFromPointer(e.position);
}

void Slider::OnPointerUp(const PointerEvent& e) {
    if (heldBy != e.pointerId) return;
    // Cleared before listeners run: if one disables the slider, `OnDisable` finds no hold and
    // `onRelease` isn't run a second time.
    heldBy.reset();
    onRelease.Invoke();
}

void Slider::OnDisable() {
    if (!heldBy) return;
    heldBy.reset();
    onRelease.Invoke();
}

void Slider::OnDrag(const PointerEvent& e) {
    if (interactable) SetFromPointer(e.position);
}

// Writes only the horizontal anchors; vertical anchors, offsets and sizes stay as the scene set
// them.
void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

engine::FieldProblem Slider::Problem() const {
    // The range is tested before the value, since a value can't be judged against inverted ends.
    // Equal ends are accepted, and the negated tests refuse NaN.
    if (!(minValue <= maxValue))
        return {"minValue", "minValue " + math::NumberText(minValue) + " lies above maxValue " +
                                math::NumberText(maxValue)};
    if (!(value >= minValue && value <= maxValue))
        return {"value", "value " + math::NumberText(value) + " lies outside the range " +
                             math::NumberText(minValue) + " to " + math::NumberText(maxValue)};
    return {};
}

void Slider::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<Slider>(types, "Slider");
    if (!info) return;
    engine::AddCheckedField<Slider>(*info, "minValue", &Slider::minValue);
    engine::AddCheckedField<Slider>(*info, "maxValue", &Slider::maxValue);
    engine::AddCheckedField<Slider>(*info, "value", &Slider::value);
    engine::AddField<Slider>(*info, "wholeNumbers", &Slider::wholeNumbers);
    engine::AddField<Slider>(*info, "interactable", &Slider::interactable);
    engine::AddField<Slider>(*info, "onValueChanged", &Slider::onValueChanged);
    engine::AddField<Slider>(*info, "fillRect", &Slider::fillRect);
    engine::AddField<Slider>(*info, "handleRect", &Slider::handleRect);
}

}  // namespace ui
