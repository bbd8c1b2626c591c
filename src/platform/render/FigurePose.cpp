/*
 * Turns an animation state's name and a time in seconds into the joint values of a procedurally
 * posed figure. A name is first sorted into a pose kind by the words in it, and that kind with the
 * seconds gives a pose by closed formulas. Walking, running, shooting and idling repeat for ever,
 * while the hit and the death play once and hold their last pose. Two poses can then be mixed
 * field by field. Nothing is kept between calls, so the same inputs give the same pose.
 */
#include "platform/render/FigurePose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace render {

const char* PoseKindName(PoseKind kind) {
    switch (kind) {
        case PoseKind::Idle:
            return "Idle";
        case PoseKind::Walk:
            return "Walk";
        case PoseKind::Run:
            return "Run";
        case PoseKind::Shoot:
            return "Shoot";
        case PoseKind::Hit:
            return "Hit";
        case PoseKind::Dead:
            return "Dead";
    }
    // Reached only by a value outside the listed kinds. The names returned above read back as the
    // same kind through PoseKindForState.
    return "Idle";
}

PoseKind PoseKindForState(std::string_view stateName) {
    // Words: runs of letters, split where a lower-case letter is followed by an upper-case one, so
    // "SoldierIdle" is "soldier", "idle" and never reads as "die".
    std::vector<std::string> words;
    std::string word;
    char prev = 0;
    for (char ch : stateName) {
        // The character tests are undefined for negative values, which a plain char may hold,
        // hence the cast.
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool letter = std::isalpha(c) != 0;
        const bool split = !letter || (std::isupper(c) && std::islower(static_cast<unsigned char>(prev)));
        // The clear puts the moved-from string back to a known empty state before the next letter
        // is added.
        if (split && !word.empty()) words.push_back(std::move(word)), word.clear();
        if (letter) word.push_back(char(std::tolower(c)));
        prev = ch;
    }
    if (!word.empty()) words.push_back(std::move(word));
    // Matches the start of a word, so "Running" counts as "run", but "firing" needs its own entry
    // beside "fire".
    auto any = [&](std::initializer_list<const char*> starts) {
        for (const std::string& w : words)
            for (const char* s : starts)
                if (w.rfind(s, 0) == 0) return true;
        return false;
    };
    // The order of these tests is the priority when a name holds several words: "RunShoot" gives
    // Shoot, wherever the words stand.
    if (any({"dead", "death", "die", "dying"})) return PoseKind::Dead;
    if (any({"hit", "hurt", "flinch"})) return PoseKind::Hit;
    if (any({"shoot", "fire", "firing", "attack", "aim"})) return PoseKind::Shoot;
    if (any({"run", "sprint"})) return PoseKind::Run;
    if (any({"walk", "move", "patrol"})) return PoseKind::Walk;
    return PoseKind::Idle;
}

namespace {

constexpr float kTwoPi = 6.28318530718f;

// A stride: legs swing opposite each other, each knee bends while its leg swings back and through;
// the upper body turns a little against the legs, the rifle held at `aim`.
FigurePose Stride(float seconds, float period, float hip, float knee, float twist, float aim, float lean,
                  float bob) {
    // Negative time is held at the start of the stride. Walk at 0.25 s is a quarter turn: hips at
    // 24 and -24, knees straight, bob 0; at 0.5 s the hips meet, the left knee is at 30 and bob
    // peaks at 0.012.
    const float phase = std::fmod(std::max(0.0f, seconds), period) / period * kTwoPi;
    const float s = std::sin(phase);
    FigurePose p;
    p.leftHip = hip * s;
    p.rightHip = -hip * s;
    p.leftKnee = knee * std::max(0.0f, -std::cos(phase));
    p.rightKnee = knee * std::max(0.0f, std::cos(phase));
    p.torsoTwist = twist * s;
    p.aim = aim;
    p.torsoPitch = lean;
    p.bob = bob * std::fabs(std::cos(phase));
    return p;
}

}  // namespace

// Seconds of one cycle, or the full length of a hit or death. The numbers are repeated in PoseAt,
// so change both together.
float PosePeriod(PoseKind kind) {
    switch (kind) {
        case PoseKind::Walk:
            return 1.0f;
        case PoseKind::Run:
            return 0.6f;
        case PoseKind::Shoot:
            return 0.33f;
        case PoseKind::Dead:
            return 0.6f;
        case PoseKind::Hit:
            return kHitSeconds;
        case PoseKind::Idle:
            break;
    }
    return 3.0f;
}

FigurePose PoseAt(PoseKind kind, float seconds) {
    // An infinite or NaN time would otherwise spread NaN through the sines into the joints.
    if (!std::isfinite(seconds)) seconds = 0.0f;
    switch (kind) {
        case PoseKind::Walk:
            return Stride(seconds, 1.0f, 24.0f, 30.0f, 6.0f, 0.2f, 3.0f, 0.012f);
        case PoseKind::Run:
            return Stride(seconds, 0.6f, 42.0f, 75.0f, 10.0f, 0.0f, 12.0f, 0.025f);
        case PoseKind::Shoot: {
            // Rifle at the shoulder, feet apart, a kick three times a second.
            FigurePose p;
            // Only the positive half of the sine counts: recoil peaks at 1 about 0.08 s into each
            // cycle, then rests at 0 for the second half.
            p.recoil = std::max(0.0f, std::sin(std::fmod(std::max(0.0f, seconds), 0.33f) / 0.33f * kTwoPi));
            p.aim = 1.0f;
            p.leftHip = 12.0f;
            p.rightHip = -8.0f;
            p.leftKnee = 10.0f;
            p.torsoPitch = 4.0f - 2.0f * p.recoil;
            return p;
        }
        case PoseKind::Hit: {
            // Jolted back and round by the impact, knees giving a little, then recovering.
            FigurePose p;
            const float t = std::clamp(seconds / kHitSeconds, 0.0f, 1.0f);
            // Zero at both ends, so the jolt starts and finishes smoothly; the second factor
            // brings its peak a little before the middle. Halfway it is 0.85, a torso pitch of
            // -13.6.
            const float jolt = std::sin(t * 3.14159265f) * (1.0f - 0.3f * t);
            p.torsoPitch = -16.0f * jolt;
            p.torsoTwist = 14.0f * jolt;
            p.leftKnee = p.rightKnee = 14.0f * jolt;
            p.leftHip = p.rightHip = 7.0f * jolt;
            p.bob = -0.02f * jolt;
            p.aim = 0.3f;
            return p;
        }
        case PoseKind::Dead: {
            FigurePose p;
            // Clamped, so the body stays down. At 0.3 s t is 0.5: lying is only 0.25 while the
            // buckle is at its full 1, with the left knee at 40.
            const float t = std::clamp(seconds / 0.6f, 0.0f, 1.0f);
            p.lying = t * t;
            // The knees give first and the body sinks, then it tips over and the legs lie straight.
            const float buckle = std::sin(t * 3.14159265f);
            p.leftKnee = 40.0f * buckle;
            p.rightKnee = 28.0f * buckle;
            p.leftHip = 8.0f * t + 20.0f * buckle;
            p.rightHip = 3.0f * t + 14.0f * buckle;
            p.bob = -0.08f * buckle;
            p.rifleDrop = t;
            return p;
        }
        case PoseKind::Idle:
            break;
    }
    FigurePose p;
    const float breath = std::sin(std::fmod(std::max(0.0f, seconds), 3.0f) / 3.0f * kTwoPi);
    // Swings between 0.12 and 0.18 over a three-second breath.
    p.aim = 0.15f + 0.03f * breath;
    p.bob = 0.004f * breath;
    return p;
}

FigurePose BlendPoses(const FigurePose& a, const FigurePose& b, float t) {
    // Clamping keeps the mix between the two poses; a non-finite share gives `b` outright.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    // A field added to FigurePose needs its own line here, or blended poses keep its default.
    FigurePose p;
    p.leftHip = mix(a.leftHip, b.leftHip);
    p.rightHip = mix(a.rightHip, b.rightHip);
    p.leftKnee = mix(a.leftKnee, b.leftKnee);
    p.rightKnee = mix(a.rightKnee, b.rightKnee);
    p.torsoPitch = mix(a.torsoPitch, b.torsoPitch);
    p.torsoTwist = mix(a.torsoTwist, b.torsoTwist);
    p.aim = mix(a.aim, b.aim);
    p.recoil = mix(a.recoil, b.recoil);
    p.rifleDrop = mix(a.rifleDrop, b.rifleDrop);
    p.bob = mix(a.bob, b.bob);
    p.lying = mix(a.lying, b.lying);
    return p;
}

}  // namespace render
