#include "platform/ui/Image.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Registration.h"
#include "platform/ui/Sprite.h"

namespace ui {

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) {
        world().log.Error("Image " + gameObject().Path() + ": fill amount is not a number; it stays " +
                          detail::NumberText(fillAmount));
        return;
    }
    fillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}

detail::Problem Image::CheckSceneData() const {
    if (!(fillAmount >= 0.0f && fillAmount <= 1.0f))
        return {"fillAmount", "fillAmount must lie between 0 and 1, got " + detail::NumberText(fillAmount)};
    return {};
}

void Image::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = detail::NewComponentType<Image>(types, "Image");
    if (!info) return;
    detail::AddField<Image>(*info, "sprite", &Image::sprite);
    detail::AddField<Image>(*info, "color", &Image::color);
    detail::AddField<Image>(*info, "fillAmount", &Image::fillAmount, &Image::CheckSceneData);
    detail::AddField<Image>(*info, "raycastTarget", &Image::raycastTarget);
}

}  // namespace ui
