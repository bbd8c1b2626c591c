/*
 * Holds an image's fill fraction to 0..1 in two ways: a value set by code is clamped, while one
 * from scene data is checked and reported.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"
#include "platform/ui/Sprite.h"

namespace ui {

void Image::SetFillAmount(float amount) {
    // NaN needs its own test: both comparisons in the clamp below are false for it, so it would be
    // stored unchanged.
    if (std::isnan(amount)) {
        world().log.Error("Image " + gameObject().Path() + ": fill amount is not a number; it stays " +
                          math::NumberText(fillAmount));
        return;
    }
    fillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}

engine::FieldProblem Image::Problem() const {
    // The range test is negated so that NaN, which fails both comparisons, is reported too.
    if (!(fillAmount >= 0.0f && fillAmount <= 1.0f))
        return {"fillAmount", "fillAmount must lie between 0 and 1, got " + math::NumberText(fillAmount)};
    return {};
}

void Image::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<Image>(types, "Image");
    if (!info) return;
    engine::AddField<Image>(*info, "sprite", &Image::sprite);
    engine::AddField<Image>(*info, "color", &Image::color);
    engine::AddCheckedField<Image>(*info, "fillAmount", &Image::fillAmount);
    engine::AddField<Image>(*info, "raycastTarget", &Image::raycastTarget);
}

}  // namespace ui
