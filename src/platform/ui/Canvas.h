#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldProblem.h"
#include "platform/math/Math.h"

namespace engine {
class TypeRegistry;
}

namespace ui {
/// The root of a widget tree: it covers the whole screen and scales its widgets from the reference
/// resolution they were laid out for to the real screen.
///
/// Scale factor. With the screen W x H pixels, the reference R (default 1920 x 1080) and
/// m = matchWidthOrHeight in 0..1, the factor is
///     s = 2 ^ ((1 - m) * log2(W / R.x) + m * log2(H / R.y)),
/// the geometric blend of the width ratio (m = 0) and the height ratio (m = 1). The canvas is then
/// W / s by H / s canvas units, and one canvas unit is s screen pixels. At 1280 x 720 every m gives
/// 2/3; at 2400 x 1080, m = 0 gives 1.25 (a canvas 1920 x 864), m = 1 gives 1 (2400 x 1080) and the
/// default m = 0.5 gives sqrt(1.25) ~ 1.118.
///
/// The screen size comes from the world's EventSystem (`SetScreenSize`), 1920 x 1080 until the
/// window or the device says otherwise. The canvas object's own RectTransform, if any, is ignored:
/// the canvas is the screen. A canvas inside another canvas does not scale again; it is laid out
/// like any widget object of the outer one.
///
/// Drawing and hit order. Root canvases are drawn in the order of `sortingOrder` (lower first),
/// equal orders in scene order (the running scene's objects, then those kept across scene changes);
/// inside a canvas a parent is drawn before its children and a child before its later siblings.
/// What is drawn last is on top and takes the pointer first.
class Canvas : public engine::Component {
public:
    math::Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    /// Screen pixels per canvas unit for the current screen (see above).
    float ScaleFactor() const;
    /// The canvas size in canvas units: the screen size divided by the scale factor.
    math::Vector2 Size() const;

    /// Registers "Canvas". A reference resolution that is not positive, or matchWidthOrHeight outside
    /// 0..1, fails the load naming the field.
    static void Register(engine::TypeRegistry& types);
    /// What is wrong with the values scene data gave this widget (the field and why); empty when fine.
    engine::FieldProblem Problem() const;

    /// The factor for a screen of `width` x `height` pixels with these settings. Settings that code
    /// has made unusable (a reference size not above 0, a match outside 0..1) fall back to the
    /// defaults for that value, so the layout never divides by zero.
    float ScaleFactorFor(float width, float height) const;

protected:
    /// Makes sure the world has the pointer-event and label services.
    void Awake() override;
};

}  // namespace ui
