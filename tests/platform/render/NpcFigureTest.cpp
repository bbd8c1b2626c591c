#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/NpcFigure.h"

namespace {

glm::vec3 CenterOf(const render::SolidDraw& s) {
    return glm::vec3(s.model[3]);
}

float HighestCenter(const std::vector<render::SolidDraw>& boxes) {
    float y = -1e9f;
    for (const auto& b : boxes) y = std::max(y, CenterOf(b).y);
    return y;
}

render::FigureSpec Spec(render::PoseKind kind, float seconds) {
    render::FigureSpec spec;
    spec.feet = {3.0f, 1.0f, -2.0f};
    spec.height = 2.0f;
    spec.bodyColor = {0.8f, 0.1f, 0.1f, 1.0f};
    spec.pose = render::PoseAt(kind, seconds);
    return spec;
}

TEST(NpcFigure, StandsOnItsFeetAsTallAsAsked) {
    std::vector<render::SolidDraw> boxes;
    render::AppendFigure(Spec(render::PoseKind::Idle, 0.0f), boxes);
    ASSERT_EQ(boxes.size(), std::size_t(render::kFigureBoxes));
    auto part = [&](render::FigurePart p) { return boxes[std::size_t(p)]; };
    const glm::vec3 head = CenterOf(part(render::FigurePart::Head));
    // A 2 m figure: head centre a little below the top, over the feet, the helmet on it.
    EXPECT_NEAR(head.y, 1.0f + 2.0f * (0.92f + 0.54f + 0.04f + 0.11f) / 1.8f, 0.02f);
    EXPECT_NEAR(head.x, 3.0f, 0.01f);
    EXPECT_NEAR(head.z, -2.0f, 0.03f);
    EXPECT_GT(CenterOf(part(render::FigurePart::Helmet)).y, head.y);
    EXPECT_LT(CenterOf(part(render::FigurePart::Helmet)).y, 1.0f + 2.0f + 0.02f) << "no taller than asked";
    for (const auto& b : boxes) EXPECT_GT(CenterOf(b).y, 1.0f) << "nothing sinks below the feet";
    EXPECT_LT(CenterOf(part(render::FigurePart::LeftBoot)).y, 1.1f) << "boots on the ground";
    // Uniform in the faction colour, trousers and helmet darker shades of it, the vest apart.
    EXPECT_EQ(part(render::FigurePart::Torso).color, (math::Vector4{0.8f, 0.1f, 0.1f, 1.0f}));
    EXPECT_LT(part(render::FigurePart::LeftShin).color.r, 0.8f);
    EXPECT_GT(part(render::FigurePart::LeftShin).color.r, part(render::FigurePart::LeftShin).color.g);
    EXPECT_NE(part(render::FigurePart::Vest).color, part(render::FigurePart::Torso).color);
    // The hands hold the rifle: each lies within a few centimetres of the rifle's body.
    const glm::mat4 toRifle = glm::inverse(part(render::FigurePart::RifleBody).model);
    for (render::FigurePart hand : {render::FigurePart::LeftHand, render::FigurePart::RightHand}) {
        const glm::vec3 local = glm::vec3(toRifle * glm::vec4(CenterOf(part(hand)), 1.0f));
        // In the unit box's frame the rifle body spans -0.5..0.5 on each axis.
        EXPECT_LT(std::fabs(local.x), 2.0f) << int(hand);
        EXPECT_LT(std::fabs(local.z), 1.0f) << int(hand);
    }
}

TEST(NpcFigure, ADeadFigureLiesOnTheGround) {
    std::vector<render::SolidDraw> boxes;
    render::AppendFigure(Spec(render::PoseKind::Dead, 5.0f), boxes);
    EXPECT_LT(HighestCenter(boxes), 1.0f + 0.5f);
    const glm::vec3 head = CenterOf(boxes[std::size_t(render::FigurePart::Head)]);
    // It fell on its back: the head lies behind the feet (facing +Z, behind is -Z).
    EXPECT_LT(head.z, -2.0f - 1.0f);
}

TEST(NpcFigure, TurnsWithItsYawAndAimsTheRifleForward) {
    std::vector<render::SolidDraw> boxes;
    render::FigureSpec spec = Spec(render::PoseKind::Shoot, 0.0f);
    spec.yaw = 90.0f;  // facing +X
    render::AppendFigure(spec, boxes);
    const render::SolidDraw& rifle = boxes[std::size_t(render::FigurePart::RifleBarrel)];
    // The rifle's long axis (its local Z) points along the figure's forward.
    const glm::vec3 axis = glm::normalize(glm::vec3(rifle.model[2]));
    EXPECT_GT(axis.x, 0.8f);
    EXPECT_GT(CenterOf(rifle).x, 3.2f);
}

}  // namespace
