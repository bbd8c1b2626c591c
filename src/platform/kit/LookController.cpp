#include "platform/kit/LookController.h"

#include <cmath>
#include <string>

#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"

namespace kit {

void LookController::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LookController>(types, "LookController")
        .Field("touchSensitivity", &LookController::touchSensitivity)
        .Field("sensitivity", &LookController::sensitivity)
        .Field("invertY", &LookController::invertY)
        .Field("smooth", &LookController::smooth)
        .Field("smoothTime", &LookController::smoothTime)
        .Field("minPitch", &LookController::minPitch)
        .Field("maxPitch", &LookController::maxPitch)
        .Field("locks", &LookController::locks)
        .Method("ReinitSensitivity", &LookController::ReinitSensitivity)
        .Method("Snap", &LookController::Snap);
}

void LookController::Awake() {
    const math::Vector3 e = transform().EulerAngles();
    yaw = e.y;
    // Read back in [0, 360): a pivot tilted up reads as 300-odd degrees.
    pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
}

void LookController::Start() {
    if (!locks) locks = world().FindObjectOfType<InputLocks>();
}

void LookController::ReinitSensitivity() {
    if (!std::isfinite(touchSensitivity) || touchSensitivity < 0.0f) {
        world().log.Error(gameObject().Path() + ": LookController touch sensitivity " +
                          std::to_string(touchSensitivity) + " is not a usable sensitivity; kept " +
                          std::to_string(sensitivity));
        return;
    }
    sensitivity = touchSensitivity;
}

math::Quaternion LookController::Wanted() const {
    return math::Euler(pitch, yaw, 0.0f);
}

void LookController::Snap() {
    transform().SetRotation(Wanted());
}

void LookController::Update() {
    const float dt = world().time.DeltaTime();
    if (dt <= 0.0f) return;
    if (const InputLocks* in = locks.Get()) {
        const float dx = in->lookX * sensitivity;
        const float dy = in->lookY * sensitivity * (invertY ? -1.0f : 1.0f);
        if (std::isfinite(dx) && std::isfinite(dy)) {
            yaw += dx;
            pitch -= dy;  // looking up is a negative pitch
        }
    }
    if (!(minPitch <= maxPitch)) maxPitch = minPitch;
    pitch = math::Clamp(pitch, minPitch, maxPitch);
    if (!smooth || !(smoothTime > 0.0f)) {
        Snap();
        return;
    }
    const float t = 1.0f - std::exp(-dt / smoothTime);
    transform().SetRotation(math::Slerp(transform().Rotation(), Wanted(), t));
}

}  // namespace kit
