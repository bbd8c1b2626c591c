/*
 * Chooses the viewpoint for a frame and turns it into the matrices and pixel positions that go
 * with it. FindMainView tries its sources in a fixed order and ends at a fixed overview, so it has
 * a view to return even in an empty world. Only a Camera component changes the lens. WorldToScreen
 * goes through ViewMatrix and Projection, so its pixels agree with those matrices.
 */
#include "platform/render/View.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/World.h"
#include "platform/kit/LookController.h"
#include "platform/render/Camera.h"

namespace render {

glm::mat4 View::ViewMatrix() const {
    // Normalized because a quaternion that is not of unit length would bring scale or skew into
    // the matrix.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(glm::normalize(rotation));
    return glm::inverse(world);
}

glm::mat4 View::Projection(float aspect) const {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 16.0f / 9.0f;
    // The world is left-handed with +Z forward, so view space looks down +Z.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

std::optional<math::Vector2> View::WorldToScreen(const math::Vector3& point, int width, int height) const {
    if (width <= 0 || height <= 0) return std::nullopt;
    const glm::vec4 v = ViewMatrix() * glm::vec4(point, 1.0f);
    // Tested before the divide below: clip.w equals v.z here, so a point at or behind the eye
    // would divide by zero or come out mirrored.
    if (v.z < nearPlane) return std::nullopt;
    const glm::vec4 clip = Projection(float(width) / float(height)) * v;
    const glm::vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    // At width 800, ndc.x of -1, 0 and 1.5 gives 0, 400 and 1000: points beyond the screen's edges
    // are still returned.
    return math::Vector2{(ndc.x * 0.5f + 0.5f) * float(width), (ndc.y * 0.5f + 0.5f) * float(height)};
}

namespace {

View FromObject(const engine::GameObject& go, View::Source source) {
    View v;
    v.position = go.transform().Position();
    v.rotation = go.transform().Rotation();
    v.source = source;
    v.object = &go;
    return v;
}

void ApplyLens(View& v, const Camera& c) {
    v.fieldOfView =
        c.fieldOfView > 0.0f && c.fieldOfView < 180.0f ? c.fieldOfView : Camera::kDefaultFieldOfView;
    v.nearPlane = c.near > 0.0f && std::isfinite(c.near) ? c.near : Camera::kDefaultNear;
    // Compared with the near plane already corrected above. With near 500 and far 100, far becomes
    // at least 5000, which keeps near < far.
    v.farPlane = c.far > v.nearPlane && std::isfinite(c.far)
                     ? c.far
                     : std::max(Camera::kDefaultFar, v.nearPlane * 10.0f);
}

}  // namespace

View FindMainView(const engine::World& world) {
    if (Camera* cam = Camera::Main(world)) {
        const bool named = cam->gameObject().Name() == Camera::k_MainCameraName;
        View v = FromObject(cam->gameObject(), named ? View::Source::NamedCamera : View::Source::FirstCamera);
        ApplyLens(v, *cam);
        return v;
    }
    if (const engine::GameObject* go = world.Find(Camera::k_MainCameraName))
        return FromObject(*go, View::Source::NamedObject);
    for (kit::LookController* look : world.FindObjectsOfType<kit::LookController>())
        if (look->IsActiveAndEnabled()) return FromObject(look->gameObject(), View::Source::LookPivot);
    View overview;
    // Aims from the default position at the world origin.
    overview.rotation = math::LookRotation(-overview.position);
    return overview;
}

}  // namespace render
