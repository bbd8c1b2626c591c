/*
 * Validates a camera's lens, picks the main camera of a world and registers the lens fields as
 * scene data. Problem() is independent of the search: Main() returns a camera whether or not its
 * lens can be drawn.
 */
#include "platform/render/Camera.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/math/NumberText.h"

namespace render {

engine::FieldProblem Camera::Problem() const {
    // The range is tested in its accepting form and then negated, so NaN, which fails every
    // comparison, is rejected too.
    if (!(fieldOfView > 0.0f && fieldOfView < 180.0f))
        return {"fieldOfView",
                "fieldOfView must lie between 0 and 180 degrees, got " + math::NumberText(fieldOfView)};
    if (!(near > 0.0f) || !std::isfinite(near))
        return {"near", "near must be a distance above 0 metres, got " + math::NumberText(near)};
    // `near` has already passed its own check here, so the comparison is against a finite
    // distance.
    if (!(far > near) || !std::isfinite(far))
        return {"far",
                "far must lie beyond near (" + math::NumberText(near) + " m), got " + math::NumberText(far)};
    return {};
}

Camera* Camera::Main(const engine::World& world) {
    Camera* first = nullptr;
    Camera* named = nullptr;
    world.ForEachObject(
        [&](engine::GameObject& go) {
            // Returning leaves only the current object, so the objects visited after a match have
            // to be turned away here.
            if (named) return;
            for (const auto& c : go.Components()) {
                auto* cam = dynamic_cast<Camera*>(c.get());
                if (!cam || cam->IsDestroyed() || !cam->IsActiveAndEnabled()) continue;
                // Kept as the fallback while the search for the named object goes on.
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
    engine::TypeInfo* info = engine::NewComponentType<Camera>(types, "Camera");
    if (!info) return;
    // Checked against the whole lens once the document is built, so that "near" and "far" are judged
    // together whatever order the data gives them in.
    engine::AddCheckedField<Camera>(*info, "fieldOfView", &Camera::fieldOfView);
    engine::AddCheckedField<Camera>(*info, "near", &Camera::near);
    engine::AddCheckedField<Camera>(*info, "far", &Camera::far);
}

}  // namespace render
