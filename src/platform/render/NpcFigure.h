#pragma once
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/FigurePose.h"
#include "platform/render/FrameScene.h"

namespace render {

/// A low-poly soldier standing for an NPC: boots, legs, belt, torso with a vest, arms whose hands
/// hold a rifle, head and helmet.
struct FigureSpec {
    /// World point between the feet, metres.
    math::Vector3 feet{0.0f};
    /// Turn about the world up, degrees (0 faces +Z).
    float yaw = 0.0f;
    /// Standing height, metres (the body's collider height; 1.8 by default).
    float height = 1.8f;
    /// The faction's colour: the uniform in it, trousers, vest and helmet in darker shades of it.
    math::Vector4 bodyColor{0.6f, 0.6f, 0.6f, 1.0f};
    FigurePose pose;
};

/// The parts `AppendFigure` appends, in this order.
enum class FigurePart {
    LeftBoot,
    LeftShin,
    LeftThigh,
    RightBoot,
    RightShin,
    RightThigh,
    Belt,
    Torso,
    Vest,
    LeftUpperArm,
    LeftForearm,
    LeftHand,
    RightUpperArm,
    RightForearm,
    RightHand,
    Head,
    Helmet,
    RifleStock,
    RifleBody,
    RifleBarrel,
    RifleMagazine,
    Count
};

/// Number of solids `AppendFigure` appends.
inline constexpr int kFigureBoxes = int(FigurePart::Count);

/// Appends the figure's solids to `out`, world space, in FigurePart order.
void AppendFigure(const FigureSpec& spec, std::vector<SolidDraw>& out);

/// The colour `AppendFigure` gives a part of a figure in `bodyColor`.
math::Vector4 FigurePartColor(FigurePart part, const math::Vector4& bodyColor);

}  // namespace render
