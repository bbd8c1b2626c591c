#pragma once
#include <vector>

#include "platform/math/Math.h"

namespace engine {

/// Lines and spheres for level design: recorded every frame by components (NPC ranges, targets) and
/// shown by the renderer when debug drawing is on. Cleared at the start of each frame.
class DebugDraw {
public:
    struct Line {
        math::Vector3 from, to;
        math::Vector4 color;
    };
    struct Sphere {
        math::Vector3 center;
        float radius;
        math::Vector4 color;
    };

    /// Whether components should bother drawing (the renderer's debug switch; tests turn it on).
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

    void DrawLine(const math::Vector3& from, const math::Vector3& to, const math::Vector4& color) {
        if (enabled) lines.push_back({from, to, color});
    }
    void DrawWireSphere(const math::Vector3& center, float radius, const math::Vector4& color) {
        if (enabled) spheres.push_back({center, radius, color});
    }
    const std::vector<Line>& Lines() const { return lines; }
    const std::vector<Sphere>& Spheres() const { return spheres; }
    /// Forgets this frame's drawing. Called by the world at the start of each frame.
    void Clear() {
        lines.clear();
        spheres.clear();
    }

private:
    bool enabled = false;
    std::vector<Line> lines;
    std::vector<Sphere> spheres;
};

}  // namespace engine
