#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/render/FrameScene.h"
#include "platform/render/NpcFigure.h"

namespace engine {
class World;
}

namespace render {

/// Gathers the 3D view of a frame from the world (no GPU work, so tests can check it headless):
///
/// - Level geometry: every collider the physics queries can find now, drawn as its shape at its
///   world pose and size as the collision scene has them (boxes, spheres, capsules as a cylinder
///   with two spheres, triangle meshes). Left out: triggers (invisible volumes), the player's own
///   colliders (layer 11), anything on an NPC (the figure stands for it), colliders on the view's
///   own object, its ancestors or descendants (the camera sits inside the player), and colliders
///   whose object's ShapeColor has alpha 0. Colour: the object's ShapeColor, else the layer palette.
/// - NPCs: every NPC brain on an active object becomes a jointed figure in its faction's colour,
///   fitted to its body capsule (feet at the capsule's bottom, as tall as it), facing the object's
///   forward. The pose follows the shown state of an Animation on the NPC or below it, else the
///   current state of an Animator there (see PoseKindForState); an NPC without hit points lies dead
///   whatever its animation says. Without an animation the figure idles. A change of pose blends
///   over kPoseBlendSeconds of game time instead of jumping, and a hit (its NpcHealth losing hit
///   points while alive) jolts the figure for kHitSeconds over whatever it was doing.
/// - The drawn weapon in view (see ViewWeapon.h), unless the view is the fixed overview.
/// - Effects (Effects service) and, while the engine's debug drawing is on, its lines and spheres.
///
/// It remembers each NPC's body size, so a dead one whose colliders went off keeps its size, and
/// its heading, so one laid down (its object tipped over) falls the way it faced. A dead NPC whose
/// object is then destroyed (its body removed) stays drawn where it fell, lying, as long as its wave
/// (the spawn trigger that showed it, else the object it stood under) is there and the scene is the
/// same; at most kMaxBodies such bodies, the oldest going first.
class SceneBuilder {
public:
    static constexpr std::size_t kMaxBodies = 48;

    /// The frame's scene from the main view (FindMainView).
    FrameScene Build(engine::World& world);
    /// The same from a view found already.
    FrameScene Build(engine::World& world, const View& view);

private:
    struct Remembered {
        float feetBelowOrigin = 0.0f;
        float height = 1.8f;
        double diedAt = -1.0;
        bool seen = false;
        // Pose blending: the pose shown last, and the one being left since `blendStart` (game time).
        PoseKind kind = PoseKind::Idle;
        bool posed = false;
        FigurePose shown, blendFrom;
        float blendStart = -1e9f;
        // Hit reactions: hit points seen last, and when the last hit came (game time).
        float hitPoints = -1.0f;
        float hitAt = -1e9f;
        float yaw = 0.0f;
        bool yawKnown = false;
        // The figure drawn last, for a body that outlives its object.
        FigureSpec spec;
        FigureInfo info;
        engine::Ref<engine::GameObject> wave;
    };
    struct Body {
        FigureSpec spec;
        FigureInfo info;
        engine::Ref<engine::GameObject> wave;
        bool hasWave = false;
    };
    void AppendColliders(engine::World& world, FrameScene& scene);
    void AppendFigures(engine::World& world, FrameScene& scene);
    std::unordered_map<std::uint64_t, Remembered> memory;
    std::vector<Body> bodies;
    int bodiesScene = -1;
};

}  // namespace render
