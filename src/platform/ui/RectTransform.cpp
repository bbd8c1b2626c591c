/*
 * Answers layout questions about a widget by computing them on demand: the rectangles and the root
 * canvas come from a frame worked out at each call, so no result is stored here that could go
 * stale. Scale reads and writes pass straight to the object's transform. Registration ties the
 * fields to scene data, and the anchors go through the check in `Problem`.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace ui {

math::Vector3 RectTransform::LocalScale() const {
    return gameObject().transform().LocalScale();
}
void RectTransform::SetLocalScale(const math::Vector3& s) {
    gameObject().transform().SetLocalScale(s);
}

Rect RectTransform::LocalRect() const {
    return detail::FrameOf(gameObject()).local;
}

Rect RectTransform::ScreenRect() const {
    return detail::FrameOf(gameObject()).Screen();
}

Canvas* RectTransform::RootCanvas() const {
    return const_cast<Canvas*>(detail::FrameOf(gameObject()).canvas);
}

// Tests each anchor's range before their order, so the first fault found is the one reported. A
// NaN coordinate fails the range comparisons and is refused too.
engine::FieldProblem RectTransform::Problem() const {
    auto unit = [](const math::Vector2& v) {
        return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
    };
    auto text = [](const math::Vector2& v) {
        return "[" + math::NumberText(v.x) + ", " + math::NumberText(v.y) + "]";
    };
    if (!unit(anchorMin)) return {"anchorMin", "anchors must lie between 0 and 1, got " + text(anchorMin)};
    if (!unit(anchorMax)) return {"anchorMax", "anchors must lie between 0 and 1, got " + text(anchorMax)};
    // Equal anchors pass, since they mean a fixed size. For example, x from 0.6 to 0.4 is refused,
    // and the message names anchorMin.
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
        return {"anchorMin", "anchorMin " + text(anchorMin) + " lies above anchorMax " + text(anchorMax)};
    return {};
}

void RectTransform::Register(engine::TypeRegistry& types) {
    engine::TypeInfo* info = engine::NewComponentType<RectTransform>(types, "RectTransform");
    if (!info) return;
    engine::AddCheckedField<RectTransform>(*info, "anchorMin", &RectTransform::anchorMin);
    engine::AddCheckedField<RectTransform>(*info, "anchorMax", &RectTransform::anchorMax);
    engine::AddField<RectTransform>(*info, "pivot", &RectTransform::pivot);
    engine::AddField<RectTransform>(*info, "anchoredPosition", &RectTransform::anchoredPosition);
    engine::AddField<RectTransform>(*info, "sizeDelta", &RectTransform::sizeDelta);
    // The scale lives on the transform; the field is another way to write the object's "scale".
    engine::FieldInfo scale;
    scale.name = "localScale";
    scale.set = [](engine::Object& object, const nlohmann::json& value, engine::LoadContext& ctx) {
        auto* self = dynamic_cast<RectTransform*>(&object);
        if (self == nullptr) return ctx.Fail("internal: wrong object for this field");
        // Decoding into a local keeps the transform's scale untouched when the value is malformed.
        math::Vector3 s{1.0f};
        if (!engine::FieldCodec<math::Vector3>::Decode(value, s, ctx)) return false;
        self->SetLocalScale(s);
        return true;
    };
    info->fields.push_back(std::move(scale));
}

}  // namespace ui
