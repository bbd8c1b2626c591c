#pragma once
#include "platform/engine/Engine.h"

namespace app {

/// When a headless player taps something that has appeared on screen: a moment after it first shows
/// (`readSeconds` of real time, since the game may freeze game time under it), once, and then not
/// again for a second while it goes. Shared by the headless tappers.
class TapTimer {
public:
    /// True when `shown` (the object on screen now; nullptr for none) is due its tap at `now`.
    bool Due(engine::GameObject* shown, double now, float readSeconds) {
        if (!shown) {
            seen = nullptr;
            return false;
        }
        if (seen.Get() != shown) {
            seen = shown;
            seenAt = now;
            return false;
        }
        return now - seenAt >= readSeconds;
    }
    /// The tap was made at `now`.
    void Tapped(double now) { seenAt = now + 1.0; }

private:
    engine::Ref<engine::GameObject> seen;
    double seenAt = 0.0;
};

}  // namespace app
