#pragma once
#include <string_view>

namespace render {

/// The poses an NPC figure shows.
enum class PoseKind { Idle, Walk, Run, Shoot, Hit, Dead };

/// "Idle", "Walk", "Run", "Shoot", "Hit", "Dead".
const char* PoseKindName(PoseKind kind);

/// The pose for an animation state name, by the words in it: runs of letters, also split where a
/// lower-case letter meets an upper-case one ("SoldierIdle" is "soldier" and "idle"), case ignored.
/// A word starting with "dead", "death", "die" or "dying" gives Dead; else "hit", "hurt" or "flinch"
/// gives Hit; else "shoot", "fire", "firing",
/// "attack" or "aim" gives Shoot; else "run" or "sprint" Run; else "walk", "move" or "patrol" Walk;
/// anything else, the empty name included, Idle.
PoseKind PoseKindForState(std::string_view stateName);

/// A figure at one moment. Leg angles are degrees about the figure's right axis; a positive angle
/// swings the leg forward (a knee bends the shin backwards for positive values). The arms follow the
/// rifle they hold.
struct FigurePose {
    float leftHip = 0.0f, rightHip = 0.0f;
    float leftKnee = 0.0f, rightKnee = 0.0f;
    /// Forward lean of the upper body, degrees (negative leans back).
    float torsoPitch = 0.0f;
    /// Turn of the upper body to the figure's left, degrees.
    float torsoTwist = 0.0f;
    /// 0 the rifle carried low across the body, 1 raised to the shoulder and aimed.
    float aim = 0.0f;
    /// 0 at rest, 1 the rifle kicked back by a shot.
    float recoil = 0.0f;
    /// 0 the rifle held up, 1 let down along the body (a fallen soldier's).
    float rifleDrop = 0.0f;
    /// The whole figure raised (or lowered) by this share of its height.
    float bob = 0.0f;
    /// 0 standing, 1 lying flat on its back.
    float lying = 0.0f;
};

/// The pose of `kind` at `seconds` into it (the state's time: a walk cycle lasts 1 s, a run cycle
/// 0.6 s; idle breathes over 3 s; a hit jolts the body back over 0.4 s; a death takes 0.6 s to fall,
/// then lies still).
FigurePose PoseAt(PoseKind kind, float seconds);

/// `from` turned into `to` by the share `t` (0 `from`, 1 `to`; clamped).
FigurePose BlendPoses(const FigurePose& from, const FigurePose& to, float t);

/// Seconds a figure takes to blend from one pose into the next.
inline constexpr float kPoseBlendSeconds = 0.25f;
/// Seconds a hit reaction lasts.
inline constexpr float kHitSeconds = 0.4f;

/// Seconds of one cycle of a repeating pose (walk 1, run 0.6, shoot 0.33, idle 3); the fall for Dead,
/// the jolt for Hit.
/// An animation state's normalised time is shown as that share of the cycle, so a clip of any length
/// loops without a jump.
float PosePeriod(PoseKind kind);

}  // namespace render
