#include "platform/ui/Text.h"

#include "platform/ui/Registration.h"

namespace ui {

detail::Problem Text::CheckSceneData() const {
    if (fontSize < 1)
        return {"fontSize", "the font size must be at least 1, got " + std::to_string(fontSize)};
    return {};
}

void Text::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = detail::NewComponentType<Text>(types, "Text");
    if (!info) return;
    detail::AddField<Text>(*info, "text", &Text::text);
    detail::AddField<Text>(*info, "fontSize", &Text::fontSize, &Text::CheckSceneData);
    detail::AddField<Text>(*info, "color", &Text::color);
    detail::AddField<Text>(*info, "alignment", &Text::alignment);
    detail::AddField<Text>(*info, "raycastTarget", &Text::raycastTarget);
}

}  // namespace ui
