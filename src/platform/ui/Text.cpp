/*
 * Connects the text widget to scene data, with `fontSize` the one field registered with a check.
 */
#include "platform/ui/Text.h"

#include "platform/engine/Reflect.h"

namespace ui {

engine::FieldProblem Text::Problem() const {
    // Zero and negative sizes are refused and 1 is the smallest accepted; no upper limit is
    // applied here.
    if (fontSize < 1)
        return {"fontSize", "the font size must be at least 1, got " + std::to_string(fontSize)};
    return {};
}

void Text::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<Text>(types, "Text");
    if (!info) return;
    engine::AddField<Text>(*info, "text", &Text::text);
    engine::AddCheckedField<Text>(*info, "fontSize", &Text::fontSize);
    engine::AddField<Text>(*info, "color", &Text::color);
    engine::AddField<Text>(*info, "alignment", &Text::alignment);
    engine::AddField<Text>(*info, "raycastTarget", &Text::raycastTarget);
}

}  // namespace ui
