/*
 * Translates the animation enums to and from their scene-data names and registers the module's
 * types with a world. Both directions use the enum's number as an index into one array, so each
 * array must keep its enum's order.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Registration.h"
#include "platform/engine/World.h"

namespace anim {

namespace {
constexpr const char* kWrapNames[] = {"Default", "Once", "Loop", "PingPong", "ClampForever"};
constexpr const char* kUpdateNames[] = {"Normal", "UnscaledTime"};
}  // namespace

const char* WrapModeName(WrapMode mode) {
    // The bound check turns a value outside the enum into "?" instead of reading past the array;
    // with five names, that is 5 and up.
    const auto i = std::size_t(mode);
    return i < std::size(kWrapNames) ? kWrapNames[i] : "?";
}

std::optional<WrapMode> ParseWrapMode(std::string_view name) {
    // The match is exact, including case: "Loop" gives index 2, while "loop" gives no value.
    for (std::size_t i = 0; i < std::size(kWrapNames); ++i)
        if (name == kWrapNames[i]) return WrapMode(i);
    return std::nullopt;
}

const char* UpdateModeName(AnimatorUpdateMode mode) {
    const auto i = std::size_t(mode);
    return i < std::size(kUpdateNames) ? kUpdateNames[i] : "?";
}

std::optional<AnimatorUpdateMode> ParseUpdateMode(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kUpdateNames); ++i)
        if (name == kUpdateNames[i]) return AnimatorUpdateMode(i);
    return std::nullopt;
}

void RegisterTypes(engine::World& world) {
    if (!engine::FirstRegistration(world, "platform/anim")) return;
    engine::TypeRegistry& types = world.types;
    // Assets before the components whose fields name them.
    AnimationClip::Register(types);
    AnimatorController::Register(types);
    Animation::Register(types);
    Animator::Register(types);
}

}  // namespace anim
