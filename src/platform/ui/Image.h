#pragma once
#include "platform/engine/FieldProblem.h"
#include "platform/ui/Graphic.h"

namespace engine {
class TypeRegistry;
}

namespace ui {
class Sprite;

/// A picture widget: a sprite stretched over its rectangle and tinted by `color`, or a plain
/// coloured rectangle when it has no sprite. The fill fraction draws only the left part of it, from
/// the left edge: 1 draws all (the default), 0.25 the left quarter, 0 nothing. The pointer hits the
/// whole rectangle whatever the fill.
class Image : public Graphic {
public:
    /// The picture, owned by the world's resources; nullptr for a plain rectangle.
    const Sprite* sprite = nullptr;

    /// Fill fraction, 0..1.
    float FillAmount() const { return fillAmount; }
    /// Sets the fill fraction clamped to 0..1 (the stat bars compute ratios that may overshoot). A
    /// value that is not a number is refused with an error line and the fill stays.
    void SetFillAmount(float amount);

    /// Registers "Image": sprite (a resource path), color, fillAmount, raycastTarget. A fillAmount
    /// outside 0..1 in scene data fails the load naming the field: there it is a typing mistake.
    static void Register(engine::TypeRegistry& types);
    /// What is wrong with the values scene data gave this widget (the field and why); empty when fine.
    engine::FieldProblem Problem() const;

private:
    float fillAmount = 1.0f;
};

}  // namespace ui
