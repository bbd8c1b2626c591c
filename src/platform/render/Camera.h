#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldProblem.h"

namespace engine {
class TypeRegistry;
class World;
}  // namespace engine

namespace render {

/// A lens on its object: the 3D view is drawn from the object's world position looking along its
/// forward (+Z), with its up (+Y) up on the screen. The object's scale plays no part.
///
/// Which camera is the main one (the view the window shows), first match wins:
///   1. the first enabled Camera on an active object named "Main Camera";
///   2. the first enabled Camera on an active object, in scene order (running scene, then the
///      objects kept across scene changes);
///   3. an active object named "Main Camera" without a Camera, seen with the default lens;
///   4. the object of the first enabled look controller (the player's look pivot), default lens;
///   5. a fixed overview from (0, 10, -15) towards the origin.
/// See `FindMainView`.
///
/// Scene data: {"type": "Camera", "fieldOfView": 60, "near": 0.1, "far": 1000}. A field of view
/// outside (0, 180), a near plane not above 0 or a far plane not beyond the near one fails the load
/// naming the field. Values that code sets out of range are drawn with the default for that value.
class Camera : public engine::Component {
public:
    /// Vertical field of view, degrees, between 0 and 180 (exclusive).
    float fieldOfView = 60.0f;
    /// Distance of the near clipping plane, metres, above 0.
    float near = 0.1f;
    /// Distance of the far clipping plane, metres, beyond `near`.
    float far = 1000.0f;

    static constexpr float kDefaultFieldOfView = 60.0f;
    static constexpr float kDefaultNear = 0.1f;
    static constexpr float kDefaultFar = 1000.0f;
    /// Name of the object whose camera is the main one.
    static constexpr const char* k_MainCameraName = "Main Camera";

    /// The main camera component by rules 1 and 2 above, or nullptr when no enabled one exists.
    static Camera* Main(const engine::World& world);

    /// Registers "Camera" and its scene-data fields.
    static void Register(engine::TypeRegistry& types);
    /// What is wrong with the lens for drawing (the field and why); empty when it can be drawn.
    engine::FieldProblem Problem() const;
};

}  // namespace render
