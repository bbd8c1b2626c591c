#pragma once
#include <cmath>

namespace render {

/// Look input gathered from the window since it was last taken: mouse or touch drags over the 3D
/// view and a game controller's right stick. In look units, as the kit's input reader takes them
/// (`kit::InputLocks::FeedLook`): +x turns right, +y looks up; one unit is one degree at a
/// sensitivity of 1.
struct LookDelta {
    float x = 0.0f;
    float y = 0.0f;

    /// Adds a delta; non-finite parts are dropped.
    void Add(float dx, float dy) {
        if (std::isfinite(dx)) x += dx;
        if (std::isfinite(dy)) y += dy;
    }
    bool IsZero() const { return x == 0.0f && y == 0.0f; }
    /// The delta so far; this one is zero afterwards.
    LookDelta Take() {
        LookDelta out = *this;
        *this = {};
        return out;
    }
};

}  // namespace render
