#pragma once
#include <optional>

#include "platform/engine/Event.h"
#include "platform/engine/FieldProblem.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/ValueChangedEvent.h"

namespace engine {
class TypeRegistry;
}

namespace ui {
class RectTransform;

/// A horizontal slider: a value between `MinValue()` and `MaxValue()`, set by code or by the
/// pointer (minimum at the left edge of the slider's rectangle, maximum at the right).
///
/// The value is always kept inside the range: the lower end is applied first, so while code moves
/// the range (minimum above the old maximum) the value follows the minimum. With `wholeNumbers` it
/// is also rounded to a whole number (halves to the even neighbour). Every change of the value,
/// whether from the pointer, from `SetValue` or from a range change that moves it, runs
/// `onValueChanged` once with the new value; setting the value it already has runs nothing.
/// `SetValueWithoutNotify` changes it silently.
///
/// Pointer: going down on the slider (interactable) jumps the value to that point, and dragging
/// moves it with the pointer. The slider is held from that down until its pointer comes up (or the
/// slider is disabled), and `onRelease` runs when a hold ends: the moment to keep a value that
/// a drag changed many times. `fillRect` and `handleRect`, when set, are laid out to show the value:
/// the fill's anchors span from the left to the value's position, the handle's anchors sit on it.
class Slider : public PointerTarget {
public:
    ValueChangedEvent onValueChanged;
    /// Runs once when the pointer that held the slider comes up, or the held slider is disabled.
    engine::ActionList onRelease;
    bool interactable = true;
    engine::Ref<RectTransform> fillRect;
    engine::Ref<RectTransform> handleRect;

    float Value() const { return value; }
    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    bool WholeNumbers() const { return wholeNumbers; }
    /// True while a pointer that went down on it (interactable then) is still down.
    bool IsHeld() const { return heldBy.has_value(); }
    /// Where the value lies in the range, 0..1 (0 when the range is empty).
    float NormalizedValue() const;

    /// Sets the value (kept in range, rounded with whole numbers) and notifies when it changed.
    /// A value that is not a number is refused with an error line.
    void SetValue(float v);
    /// The same without running onValueChanged.
    void SetValueWithoutNotify(float v);
    /// Moves an end of the range; the value is kept inside it and notifies when that moves it.
    /// A bound that is not a finite number is refused with an error line.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    /// Turns rounding on or off; on, the value is rounded at once (notifying when that changes it).
    void SetWholeNumbers(bool on);

    /// Registers "Slider": minValue, maxValue, value, wholeNumbers, interactable, onValueChanged,
    /// fillRect, handleRect. Scene data with the minimum above the maximum, or a value outside the
    /// range, fails the load naming the field; with wholeNumbers the value is rounded when the slider
    /// wakes, silently.
    static void Register(engine::TypeRegistry& types);
    /// What is wrong with the values scene data gave this widget (the field and why); empty when fine.
    engine::FieldProblem Problem() const;

    unsigned HandledEvents() const override { return kPress | kDrag; }

protected:
    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override;

private:
    /// The value `v` becomes under the current range and rounding.
    float Constrain(float v) const;
    void Set(float v, bool notify, const char* what);
    void SetFromPointer(const math::Vector2& screenPoint);
    void UpdateVisuals();

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    std::optional<int> heldBy;  // pointer id
};

}  // namespace ui
