/*
 * Eases the view between its normal and zoomed fields of view and offsets the held weapon for sway
 * and landing dip. Each update takes input and sprint state through the player character, hands
 * the zoomed flag back to it, and then moves the weapon from a remembered rest position.
 */
#include "platform/kit/SightsZoom.h"

#include <cmath>

#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"

namespace kit {

void SightsZoom::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<SightsZoom>(types, "SightsZoom")
        .Field("rollReturnSpeed", &SightsZoom::rollReturnSpeed)
        .Field("rollReturnSpeedSwim", &SightsZoom::rollReturnSpeedSwim)
        .Field("sprintStrafeRoll", &SightsZoom::sprintStrafeRoll)
        .Field("walkStrafeRoll", &SightsZoom::walkStrafeRoll)
        .Field("lookRoll", &SightsZoom::lookRoll)
        .Field("slowMoLookRoll", &SightsZoom::slowMoLookRoll)
        .Field("swimLookRoll", &SightsZoom::swimLookRoll)
        .Field("swayAmount", &SightsZoom::swayAmount)
        .Field("maxSway", &SightsZoom::maxSway)
        .Field("swaySpeed", &SightsZoom::swaySpeed)
        .Field("canZoom", &SightsZoom::canZoom)
        .Field("defaultFov", &SightsZoom::defaultFov)
        .Field("zoomFov", &SightsZoom::zoomFov)
        .Field("zoomSpeed", &SightsZoom::zoomSpeed)
        .Field("player", &SightsZoom::player);
}

void SightsZoom::Start() {
    if (!player) player = GetComponent<PlayerCharacter>();
    currentFov = defaultFov;
}

void SightsZoom::SetDefaultFov(float fov) {
    if (!std::isfinite(fov) || fov <= 0.0f || fov >= 180.0f) {
        world().log.Error(gameObject().Path() + ": SightsZoom field of view " + std::to_string(fov) +
                          " is not usable; kept " + std::to_string(defaultFov));
        return;
    }
    // MoveTowards returns its target exactly on arrival, so equality means the view is at rest
    // outside the sights. Otherwise Update eases it to the new value.
    if (currentFov == defaultFov) currentFov = fov;
    defaultFov = fov;
}

void SightsZoom::Update() {
    const float dt = world().time.DeltaTime();
    if (dt <= 0.0f) return;
    PlayerCharacter* pc = player.Get();
    const InputLocks* in = pc ? pc->Locks() : nullptr;
    const PlayerMover* mover = pc ? pc->Mover() : nullptr;

    const bool zoomed = canZoom && in && in->zoomHold && !(mover && mover->sprint);
    if (pc) pc->zoomed = zoomed;
    // Scaling by the gap makes a full change last 1 / zoomSpeed seconds: |65 - 40| * 10 is 250
    // degrees per second, so 0.1 s.
    const float fovStep = std::fabs(defaultFov - zoomFov) * zoomSpeed * dt;
    currentFov = math::MoveTowards(currentFov, zoomed ? zoomFov : defaultFov, fovStep);

    const float look = in ? in->lookX : 0.0f;
    float wanted = math::Clamp(-look * swayAmount, -maxSway, maxSway);
    // Clamp passes NaN through, since both its comparisons fail, and a NaN in sideOffset would
    // survive every later MoveTowards.
    if (!std::isfinite(wanted)) wanted = 0.0f;
    sideOffset = math::MoveTowards(sideOffset, wanted, std::fabs(maxSway) * swaySpeed * dt);

    engine::GameObject* weapon = pc ? pc->weaponObj.Get() : nullptr;
    // The rest position is read only when the weapon changes, before any offset is applied;
    // reading it each frame would add the offsets up.
    if (weapon != placed.Get()) {
        placed = weapon;
        if (weapon) restPos = weapon->transform().LocalPosition();
    }
    if (weapon) {
        const float dip = std::isfinite(jumpAmt) ? jumpAmt : 0.0f;
        weapon->transform().SetLocalPosition(restPos + math::Vector3{sideOffset, -dip, 0.0f});
    }
}

}  // namespace kit
