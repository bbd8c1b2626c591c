#pragma once
// Small types shared by the clip animation and the animator, and the module's registration call.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {
class TypeRegistry;  // for the Register functions of the module's types
class World;
}  // namespace engine

namespace anim {

// Scene data reads these enums by name through the codecs in platform/anim/AnimCodecs.h: a file that
// registers a field of one of them includes that header first.

/// What a clip state does when its time runs past either end of the clip.
enum class WrapMode : std::uint8_t {
    Default,       // a state takes its Animation's wrap mode; an Animation's Default means Once
    Once,          // stops at the end (or, played backwards, at the start) and rewinds to the start
    Loop,          // goes on from the other end
    PingPong,      // runs back and forth between the ends
    ClampForever,  // holds the end pose and keeps playing until stopped
};

/// Which clock an animator follows.
enum class AnimatorUpdateMode : std::uint8_t {
    Normal,        // game time: stands still at time scale 0
    UnscaledTime,  // real time: keeps moving while game time is frozen (menus over a paused game)
};

/// "Once", "Loop", ...; the names scene data uses.
const char* WrapModeName(WrapMode mode);
std::optional<WrapMode> ParseWrapMode(std::string_view name);
const char* UpdateModeName(AnimatorUpdateMode mode);
std::optional<AnimatorUpdateMode> ParseUpdateMode(std::string_view name);

/// Execution order of `Animation` and `Animator`: their `LateUpdate` advances them after every
/// `Update`, sequence step and agent move of the frame, and before the other components' `LateUpdate`,
/// so a change made anywhere in the frame shows in the same frame.
inline constexpr int kAnimationExecutionOrder = -1000;

/// Registers AnimationClip, AnimatorController, Animation and Animator (assets first). A second call
/// adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace anim
