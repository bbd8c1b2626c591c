#pragma once
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/FigurePose.h"
#include "platform/render/FrameScene.h"

namespace render {

/// A jointed figure of boxes standing for an NPC: legs, torso, head, arms and a rifle in its hands.
struct FigureSpec {
    /// World point between the feet, metres.
    math::Vector3 feet{0.0f};
    /// Turn about the world up, degrees (0 faces +Z).
    float yaw = 0.0f;
    /// Standing height, metres (the body's collider height; 1.8 by default).
    float height = 1.8f;
    /// Torso and arms; legs are drawn darker.
    math::Vector4 bodyColor{0.6f, 0.6f, 0.6f, 1.0f};
    FigurePose pose;
};

/// Appends the figure's boxes to `out`, world space. The head is the last-but-one box appended and
/// the rifle the last, so callers can find them.
void AppendFigure(const FigureSpec& spec, std::vector<SolidDraw>& out);

/// Number of boxes `AppendFigure` appends.
inline constexpr int kFigureBoxes = 11;

}  // namespace render
