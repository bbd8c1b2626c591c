/*
 * Exposes the picture and two fields that come from outside this class, `color` and
 * `raycastTarget`, to scene data; with no type returned, nothing is added.
 */
#include "platform/ui/RawImage.h"

#include "platform/engine/Reflect.h"

namespace ui {

void RawImage::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<RawImage>(types, "RawImage");
    if (!info) return;
    engine::AddField<RawImage>(*info, "texture", &RawImage::texture);
    engine::AddField<RawImage>(*info, "color", &RawImage::color);
    engine::AddField<RawImage>(*info, "raycastTarget", &RawImage::raycastTarget);
}

}  // namespace ui
