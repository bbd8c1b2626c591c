#include "platform/render/Camera.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"

namespace render {

namespace {

// Empty when the lens can be drawn; otherwise the field at fault and why.
std::pair<std::string, std::string> LensProblem(const Camera& c) {
    if (!(c.fieldOfView > 0.0f && c.fieldOfView < 180.0f))
        return {"fieldOfView",
                "fieldOfView must lie between 0 and 180 degrees, got " + math::NumberText(c.fieldOfView)};
    if (!(c.near > 0.0f) || !std::isfinite(c.near))
        return {"near", "near must be a distance above 0 metres, got " + math::NumberText(c.near)};
    if (!(c.far > c.near) || !std::isfinite(c.far))
        return {"far", "far must lie beyond near (" + math::NumberText(c.near) + " m), got " +
                           math::NumberText(c.far)};
    return {};
}

// A float field whose value is checked against the whole lens once the document is built, so that
// "near" and "far" are judged together whatever order the data gives them in.
void AddLensField(engine::TypeInfo& info, const std::string& name, float Camera::*member) {
    engine::FieldInfo field;
    field.name = name;
    field.typeLabel = "float";
    field.set = [member](engine::Object& object, const nlohmann::json& value, engine::LoadContext& ctx) {
        auto* self = dynamic_cast<Camera*>(&object);
        if (!self) return ctx.Fail("internal: wrong object for this field");
        if (!engine::FieldCodec<float>::Decode(value, self->*member, ctx)) return false;
        const engine::LoadContext::Location where = ctx.Save();
        ctx.fixups.push_back([self, where](engine::LoadContext& c) {
            const auto [badField, message] = LensProblem(*self);
            if (message.empty()) return true;
            c.Restore(where);
            c.field = badField;
            return c.Fail(message);
        });
        return true;
    };
    info.fields.push_back(std::move(field));
}

}  // namespace

Camera* Camera::Main(const engine::World& world) {
    Camera* first = nullptr;
    Camera* named = nullptr;
    world.ForEachObject(
        [&](engine::GameObject& go) {
            if (named) return;
            for (const auto& c : go.Components()) {
                auto* cam = dynamic_cast<Camera*>(c.get());
                if (!cam || cam->IsDestroyed() || !cam->IsActiveAndEnabled()) continue;
                if (!first) first = cam;
                if (go.Name() == k_MainCameraName) {
                    named = cam;
                    return;
                }
            }
        },
        false);
    return named ? named : first;
}

void Camera::Register(engine::TypeRegistry& types) {
    if (types.Find("Camera")) return;
    auto info = std::make_unique<engine::TypeInfo>();
    info->name = "Camera";
    info->type = std::type_index(typeid(Camera));
    info->kind = engine::TypeInfo::Kind::Component;
    info->addTo = [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<Camera>(); };
    info->isInstance = [](const engine::Object& o) { return dynamic_cast<const Camera*>(&o) != nullptr; };
    engine::TypeInfo& registered = types.Add(std::move(info));
    AddLensField(registered, "fieldOfView", &Camera::fieldOfView);
    AddLensField(registered, "near", &Camera::near);
    AddLensField(registered, "far", &Camera::far);
}

}  // namespace render
