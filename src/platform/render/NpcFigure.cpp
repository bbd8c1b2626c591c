#include "platform/render/NpcFigure.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Palette.h"

namespace render {

namespace {

// Proportions of a 1.8 m figure, metres; the whole figure is scaled to the wanted height.
constexpr float kHipY = 0.92f;
constexpr float kThigh = 0.46f;
constexpr float kShin = 0.44f;
constexpr float kHipX = 0.10f;
constexpr float kTorso = 0.56f;
constexpr float kShoulderX = 0.24f;
constexpr float kUpperArm = 0.30f;
constexpr float kForearm = 0.28f;
constexpr float kHead = 0.24f;

// A rotation about the figure's right axis that swings a hanging limb forward for positive degrees.
glm::mat4 Swing(float degrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(-degrees), glm::vec3(1.0f, 0.0f, 0.0f));
}

glm::mat4 At(const glm::vec3& p) {
    return glm::translate(glm::mat4(1.0f), p);
}

// A box hanging from the joint frame `joint`, `length` long down its -Y, `w` wide and `d` deep.
SolidDraw Segment(const glm::mat4& joint, float length, float w, float d, const math::Vector4& color) {
    SolidDraw s;
    s.primitive = Primitive::Box;
    s.model = joint * At({0.0f, -length * 0.5f, 0.0f}) * glm::scale(glm::mat4(1.0f), {w, length, d});
    s.color = color;
    return s;
}

math::Vector4 Darker(const math::Vector4& c, float f) {
    return {glm::vec3(c) * f, c.a};
}

}  // namespace

void AppendFigure(const FigureSpec& spec, std::vector<SolidDraw>& out) {
    const FigurePose& p = spec.pose;
    const float scale = std::isfinite(spec.height) && spec.height > 0.05f ? spec.height / 1.8f : 1.0f;
    const float yaw = std::isfinite(spec.yaw) ? spec.yaw : 0.0f;

    glm::mat4 root = At(spec.feet) *
                     glm::rotate(glm::mat4(1.0f), glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(scale));
    // Lying: the figure tips over backwards about its feet and rests a body's depth above the ground.
    const float lying = std::clamp(p.lying, 0.0f, 1.0f);
    root = root * At({0.0f, 0.12f * lying, 0.0f}) * Swing(90.0f * lying);
    root = root * At({0.0f, p.bob * 1.8f, 0.0f});

    const math::Vector4 body = spec.bodyColor;
    const math::Vector4 legs = Darker(body, 0.55f);

    // Legs from the hips.
    const glm::mat4 pelvis = root * At({0.0f, kHipY, 0.0f});
    for (int side = -1; side <= 1; side += 2) {
        const float hip = side < 0 ? p.leftHip : p.rightHip;
        const float knee = side < 0 ? p.leftKnee : p.rightKnee;
        const glm::mat4 hipJoint = pelvis * At({kHipX * float(side), 0.0f, 0.0f}) * Swing(hip);
        out.push_back(Segment(hipJoint, kThigh, 0.15f, 0.17f, legs));
        const glm::mat4 kneeJoint = hipJoint * At({0.0f, -kThigh, 0.0f}) * Swing(-knee);
        out.push_back(Segment(kneeJoint, kShin, 0.13f, 0.15f, legs));
    }

    // Torso, leaning forward about the hips.
    const glm::mat4 waist = pelvis * Swing(-p.torsoPitch);  // the torso points up, so a lean is a back swing
    SolidDraw torso;
    torso.model =
        waist * At({0.0f, kTorso * 0.5f, 0.0f}) * glm::scale(glm::mat4(1.0f), {0.40f, kTorso, 0.22f});
    torso.color = body;
    out.push_back(torso);

    // Arms from the shoulders, then the head and the rifle (kept last, see the header).
    const glm::mat4 neck = waist * At({0.0f, kTorso, 0.0f});
    glm::mat4 rightHand{1.0f};
    for (int side = -1; side <= 1; side += 2) {
        const float shoulder = side < 0 ? p.leftShoulder : p.rightShoulder;
        const float elbow = side < 0 ? p.leftElbow : p.rightElbow;
        const glm::mat4 shoulderJoint = neck * At({kShoulderX * float(side), -0.05f, 0.0f}) * Swing(shoulder);
        out.push_back(Segment(shoulderJoint, kUpperArm, 0.11f, 0.11f, body));
        const glm::mat4 elbowJoint = shoulderJoint * At({0.0f, -kUpperArm, 0.0f}) * Swing(elbow);
        out.push_back(Segment(elbowJoint, kForearm, 0.09f, 0.09f, palette::kSkin));
        if (side > 0) rightHand = elbowJoint * At({0.0f, -kForearm, 0.0f});
    }
    SolidDraw head;
    head.model =
        neck * At({0.0f, 0.04f + kHead * 0.5f, 0.0f}) * glm::scale(glm::mat4(1.0f), glm::vec3(kHead));
    head.color = palette::kSkin;
    out.push_back(head);
    // The rifle lies along the hand's forward when the arm hangs (its -Y is the arm's direction).
    SolidDraw rifle;
    rifle.model = rightHand * Swing(-90.0f) * At({0.0f, 0.0f, 0.0f}) *
                  glm::scale(glm::mat4(1.0f), {0.06f, 0.12f, 0.75f}) * At({0.0f, 0.0f, 0.2f});
    rifle.color = palette::kWeapon;
    out.push_back(rifle);
}

}  // namespace render
