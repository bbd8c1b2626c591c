/*
 * Recentres the scene by adding one horizontal offset to its root objects, which keeps their
 * distances to each other. The distance check in LateUpdate ignores height.
 */
#include "platform/kit/OriginShifter.h"

#include <cmath>

#include "platform/engine/Reflect.h"

namespace kit {

void OriginShifter::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<OriginShifter>(types, "OriginShifter")
        .Field("threshold", &OriginShifter::threshold)
        .Method("ShiftOrigin", &OriginShifter::ShiftOrigin);
}

void OriginShifter::LateUpdate() {
    // Written as a negation so that a NaN threshold turns shifting off too.
    if (!(threshold > 0.0f)) return;
    const math::Vector3 p = transform().Position();
    if (std::hypot(p.x, p.z) > threshold) ShiftOrigin();
}

void OriginShifter::ShiftOrigin() {
    const math::Vector3 p = transform().Position();
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
        world().log.Error(gameObject().Path() + ": OriginShifter cannot shift from a non-finite position");
        return;
    }
    // A player at (1200, 5, -300) gives (-1200, 0, 300) and ends at (0, 5, 0).
    const math::Vector3 offset{-p.x, 0.0f, -p.z};
    // A copy: moving objects does not change the list, but a root list is cheap to copy.
    const std::vector<engine::GameObject*> roots = world().ActiveScene().Roots();
    for (engine::GameObject* root : roots)
        if (root && !root->IsPendingDestroy())
            root->transform().SetPosition(root->transform().Position() + offset);
    lastShiftTime = world().time.Now();
}

}  // namespace kit
