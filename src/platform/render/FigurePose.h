#pragma once
#include <string_view>

namespace render {

/// The poses an NPC figure shows.
enum class PoseKind { Idle, Walk, Run, Shoot, Dead };

/// "Idle", "Walk", "Run", "Shoot", "Dead".
const char* PoseKindName(PoseKind kind);

/// The pose for an animation state name, by the words in it: runs of letters, also split where a
/// lower-case letter meets an upper-case one ("SoldierIdle" is "soldier" and "idle"), case ignored.
/// A word starting with "dead", "death", "die" or "dying" gives Dead; else "shoot", "fire", "firing",
/// "attack" or "aim" gives Shoot; else "run" or "sprint" Run; else "walk", "move" or "patrol" Walk;
/// anything else, the empty name included, Idle.
PoseKind PoseKindForState(std::string_view stateName);

/// Joint angles of a figure at one moment. Angles are degrees about the figure's right axis; a
/// positive angle swings the limb forward (a knee bends the shin backwards for positive values).
struct FigurePose {
    float leftHip = 0.0f, rightHip = 0.0f;
    float leftKnee = 0.0f, rightKnee = 0.0f;
    float leftShoulder = 0.0f, rightShoulder = 0.0f;
    float leftElbow = 0.0f, rightElbow = 0.0f;
    /// Forward lean of the upper body, degrees.
    float torsoPitch = 0.0f;
    /// The whole figure raised (or lowered) by this share of its height.
    float bob = 0.0f;
    /// 0 standing, 1 lying flat on its back.
    float lying = 0.0f;
};

/// The pose of `kind` at `seconds` into it (the state's time: a walk cycle lasts 1 s, a run cycle
/// 0.6 s; idle breathes over 3 s; a death takes 0.6 s to fall, then lies still).
FigurePose PoseAt(PoseKind kind, float seconds);

/// Seconds of one cycle of a repeating pose (walk 1, run 0.6, shoot 0.33, idle 3); the fall for Dead.
/// An animation state's normalised time is shown as that share of the cycle, so a clip of any length
/// loops without a jump.
float PosePeriod(PoseKind kind);

}  // namespace render
