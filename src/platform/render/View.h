#pragma once
#include <glm/mat4x4.hpp>
#include <optional>

#include "platform/math/Math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace render {

/// Where the 3D view is drawn from this frame and through what lens.
struct View {
    /// Which rule of `FindMainView` gave the view.
    enum class Source { NamedCamera, FirstCamera, NamedObject, LookPivot, Overview };

    math::Vector3 position{0.0f, 10.0f, -15.0f};
    math::Quaternion rotation = math::kIdentity;
    /// Vertical, degrees, in (0, 180).
    float fieldOfView = 60.0f;
    /// Clipping distances, metres, 0 < nearPlane < farPlane.
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    Source source = Source::Overview;
    /// The object the view sits on; nullptr for the overview. Valid within the calling step only.
    const engine::GameObject* object = nullptr;

    /// World to view space: view space has +X right, +Y up, +Z forward, as the world does.
    glm::mat4 ViewMatrix() const;
    /// View space to clip space for a screen of `aspect` = width / height (OpenGL depth range -1..1).
    glm::mat4 Projection(float aspect) const;
    /// The pixel a world point falls on, on a screen `width` x `height` pixels with its origin at
    /// the lower-left corner; nothing for a point behind the near plane.
    std::optional<math::Vector2> WorldToScreen(const math::Vector3& point, int width, int height) const;
    math::Vector3 Forward() const { return math::Rotate(rotation, math::kForward); }
};

/// The main view by the rules listed on `Camera`: its lens from the Camera component when there is
/// one (a lens value out of range falls back to that value's default), the default lens otherwise.
View FindMainView(const engine::World& world);

}  // namespace render
