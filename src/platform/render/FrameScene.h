#pragma once
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/FigurePose.h"
#include "platform/render/Materials.h"
#include "platform/render/SceneLook.h"
#include "platform/render/View.h"

namespace physics {
struct Shape;
}

namespace render {

/// The unit solids the renderer draws, scaled and placed by a model matrix: a box with edges of 1
/// centred on the origin, a sphere of radius 1, a cylinder of radius 1 and height 1 along Y centred
/// on the origin.
enum class Primitive { Box, Sphere, Cylinder };

struct SolidDraw {
    Primitive primitive = Primitive::Box;
    glm::mat4 model{1.0f};
    math::Vector4 color{1.0f};
    /// The surface pattern, tiled in metres over the solid's faces and tinted by `color`.
    Material material = Material::Plain;
};

/// A triangle mesh collider as the collision scene has it (vertices in the body's frame, already
/// scaled) at its body's pose.
struct MeshDraw {
    /// The collider's InstanceId; the renderer keeps the mesh's buffers under it.
    std::uint64_t id = 0;
    /// Owned by the collision scene; valid within the step that built the frame only.
    const physics::Shape* shape = nullptr;
    /// A hash of the vertices and indices: a change rebuilds the buffers.
    std::uint64_t contentHash = 0;
    glm::mat4 model{1.0f};
    math::Vector4 color{1.0f};
    Material material = Material::Plain;
};

struct LineDraw {
    math::Vector3 from{0.0f}, to{0.0f};
    math::Vector4 color{1.0f};
};

/// A flat square in the world: a camera-facing one when `normal` is zero (flashes), else lying
/// against a surface with that unit normal (hit marks).
struct QuadDraw {
    math::Vector3 center{0.0f};
    math::Vector3 normal{0.0f};
    /// Edge length, metres.
    float size = 0.1f;
    math::Vector4 color{1.0f};
    /// Added to what lies behind (light) rather than blended over it.
    bool additive = false;
};

/// A short point light on the scene (a muzzle flash), world space; no light when `color` is black.
struct FlashLight {
    math::Vector3 position{0.0f};
    /// Colour times strength; a fresh flash is brighter than 1.
    math::Vector3 color{0.0f};
    /// Metres at which its light has died away.
    float range = 6.0f;
};

/// What the scene builder made of one NPC, for tests and the debug overlay.
struct FigureInfo {
    std::string objectName;
    int faction = 0;
    PoseKind pose = PoseKind::Idle;
    /// The animation state the pose came from ("" when none).
    std::string stateName;
    math::Vector3 feet{0.0f};
    float height = 1.8f;
};

/// Everything of the 3D view of one frame, gathered from the world without touching the GPU.
struct FrameScene {
    View view;
    /// Sun, ambient light, sky and fog of the scene (SceneLook).
    Look look;
    /// World-space solids: level geometry from the colliders, the NPC figures.
    std::vector<SolidDraw> solids;
    std::vector<MeshDraw> meshes;
    /// The weapon held in view, in view space; drawn over the world.
    std::vector<SolidDraw> weapon;
    /// Debug lines (the engine's debug drawing, spheres as three circles), world space.
    std::vector<LineDraw> lines;
    /// Muzzle flashes, hit marks and impact puffs, world space.
    std::vector<QuadDraw> quads;
    /// The brightest muzzle flash of the frame lighting the scene (and the weapon in view).
    FlashLight flashLight;
    std::vector<FigureInfo> figures;
};

}  // namespace render
