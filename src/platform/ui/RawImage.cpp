#include "platform/ui/RawImage.h"

#include "platform/ui/Registration.h"

namespace ui {

void RawImage::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = detail::NewComponentType<RawImage>(types, "RawImage");
    if (!info) return;
    detail::AddField<RawImage>(*info, "texture", &RawImage::texture);
    detail::AddField<RawImage>(*info, "color", &RawImage::color);
    detail::AddField<RawImage>(*info, "raycastTarget", &RawImage::raycastTarget);
}

}  // namespace ui
