/*
 * Turns one figure description into boxes and a helmet sphere placed in world space. AppendFigure
 * builds a chain of joint frames (root, pelvis, hips and knees, then waist, chest and rifle), so a
 * change to one frame carries on to the frames built from it. The rifle is placed before the arms,
 * because the hands are read off it and Elbow then solves each arm backwards. The order of the
 * pushes is a contract with FigurePart: Part stores no part id, so a reordered push would swap
 * parts for a reader that goes by index. No state is kept between calls.
 */
#include "platform/render/NpcFigure.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Palette.h"

namespace render {

namespace {

// Proportions of a 1.8 m figure, metres; the whole figure is scaled to the wanted height.
constexpr float kHipY = 0.92f;
// Thigh and shin take 0.86 m off the 0.92 m hip, which leaves the ankle at 0.06 m; the boot around
// it then spans 0.095 m down to -0.015 m. Change one length alone and the soles leave the ground.
constexpr float kThigh = 0.44f;
constexpr float kShin = 0.42f;
constexpr float kHipX = 0.10f;
// The chest frame sits at 0.92 + 0.54 = 1.46 m; the head above it ends at 1.72 m and the helmet at
// about 1.77 m, close to the 1.8 m the scale assumes.
constexpr float kTorso = 0.54f;
constexpr float kShoulderX = 0.22f;
// Upper arm and forearm together reach 0.57 m, the limit Elbow clamps to.
constexpr float kUpperArm = 0.29f;
constexpr float kForearm = 0.28f;
constexpr float kHead = 0.22f;

// A rotation about the figure's right axis that swings a hanging limb forward for positive degrees.
glm::mat4 Swing(float degrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(-degrees), glm::vec3(1.0f, 0.0f, 0.0f));
}

glm::mat4 At(const glm::vec3& p) {
    return glm::translate(glm::mat4(1.0f), p);
}

SolidDraw Part(const glm::mat4& model, Primitive primitive, const math::Vector4& color, Material material) {
    SolidDraw s;
    s.primitive = primitive;
    s.model = model;
    s.color = color;
    s.material = material;
    return s;
}

// A box centred at `center` of the frame, `size` metres.
SolidDraw Block(const glm::mat4& frame, const glm::vec3& center, const glm::vec3& size,
                const math::Vector4& color, Material material) {
    // The scale stands last in the product, so it acts on the box first and `center` stays in
    // unscaled metres of the frame.
    return Part(frame * At(center) * glm::scale(glm::mat4(1.0f), size), Primitive::Box, color, material);
}

// A box from `from` to `to` of the frame, `w` wide and `d` deep across it.
SolidDraw Beam(const glm::mat4& frame, const glm::vec3& from, const glm::vec3& to, float w, float d,
               const math::Vector4& color, Material material) {
    glm::vec3 along = to - from;
    const float length = std::max(glm::length(along), 1e-4f);
    const glm::vec3 y = along / length;
    // The cross product needs a second direction that is not parallel to the beam: the frame's X,
    // or Z once the beam runs within about 26 degrees of X.
    const glm::vec3 ref = std::fabs(y.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 z = glm::normalize(glm::cross(ref, y));
    // This order keeps the axes right-handed: for an upright beam z is +Z and x is +X, so `w` and
    // `d` mean the same as in Block.
    const glm::vec3 x = glm::cross(y, z);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x * w, 0.0f);
    m[1] = glm::vec4(y * length, 0.0f);
    m[2] = glm::vec4(z * d, 0.0f);
    m[3] = glm::vec4((from + to) * 0.5f, 1.0f);
    return Part(frame * m, Primitive::Box, color, material);
}

// A box hanging from the joint frame `joint`, `length` long down its -Y.
SolidDraw Segment(const glm::mat4& joint, float length, float w, float d, const math::Vector4& color,
                  Material material) {
    // Centred half its length below the joint, so turning the joint swings the box about its upper
    // end.
    return Block(joint, {0.0f, -length * 0.5f, 0.0f}, {w, length, d}, color, material);
}

// The elbow of an arm from shoulder `s` reaching for `t` (same frame), bending towards `pole`.
glm::vec3 Elbow(const glm::vec3& s, const glm::vec3& t, const glm::vec3& pole) {
    const glm::vec3 d = t - s;
    const float reach = glm::length(d);
    // A target on the shoulder itself gives no direction to divide by; the upper arm then just
    // hangs.
    if (reach < 1e-4f) return s + glm::vec3(0.0f, -kUpperArm, 0.0f);
    const glm::vec3 dir = d / reach;
    // Kept a millimetre short of full reach so the triangle still closes. A hand farther away is
    // not pulled in: the forearm beam drawn from this elbow stretches to it.
    const float l = std::clamp(reach, 0.05f, kUpperArm + kForearm - 1e-3f);
    // Law of cosines for the angle at the shoulder. With l = 0.40: (0.0841 + 0.16 - 0.0784) /
    // 0.232 = 0.714, which puts the elbow 0.207 m along the reach and 0.203 m off it. The clamp
    // keeps the square root below from going negative.
    const float cosA = std::clamp(
        (kUpperArm * kUpperArm + l * l - kForearm * kForearm) / (2.0f * kUpperArm * l), -1.0f, 1.0f);
    // Only the share of `pole` at right angles to the reach can steer the bend; if the arm points
    // along the pole nothing is left of it, and down is used.
    glm::vec3 bend = pole - glm::dot(pole, dir) * dir;
    bend = glm::length(bend) > 1e-4f ? glm::normalize(bend) : glm::vec3(0.0f, -1.0f, 0.0f);
    return s + kUpperArm * (cosA * dir + std::sqrt(1.0f - cosA * cosA) * bend);
}

math::Vector4 Shade(const math::Vector4& c, float f) {
    // The result is opaque whatever alpha `c` had.
    return {glm::clamp(glm::vec3(c) * f, 0.0f, 1.0f), 1.0f};
}

}  // namespace

// Boots, belt, skin and rifle ignore `body`. The default covers the torso, upper arms and
// forearms, which show the body colour unchanged, alpha included.
math::Vector4 FigurePartColor(FigurePart part, const math::Vector4& body) {
    const math::Vector4 olive{0.30f, 0.31f, 0.22f, 1.0f};
    switch (part) {
        case FigurePart::LeftBoot:
        case FigurePart::RightBoot:
            return {0.11f, 0.10f, 0.09f, 1.0f};
        case FigurePart::LeftShin:
        case FigurePart::LeftThigh:
        case FigurePart::RightShin:
        case FigurePart::RightThigh:
            return Shade(body, 0.6f);
        case FigurePart::Belt:
            return {0.16f, 0.14f, 0.11f, 1.0f};
        case FigurePart::Vest:
            // Three tenths olive, seven tenths darkened body: for a grey body of 0.6, red is 0.3 *
            // 0.30 + 0.7 * 0.45 = 0.405.
            return {glm::mix(glm::vec3(olive), glm::vec3(body) * 0.75f, 0.7f), 1.0f};
        case FigurePart::Helmet:
            return Shade(body, 0.5f);
        case FigurePart::LeftHand:
        case FigurePart::RightHand:
        case FigurePart::Head:
            return palette::kSkin;
        case FigurePart::RifleStock:
        case FigurePart::RifleBody:
        case FigurePart::RifleBarrel:
        case FigurePart::RifleMagazine:
            return palette::kWeapon;
        default:
            return body;
    }
}

void AppendFigure(const FigureSpec& spec, std::vector<SolidDraw>& out) {
    const FigurePose& p = spec.pose;
    // A height that is not finite or not above 0.05 m falls back to scale 1, a 1.8 m figure, so
    // that one bad number cannot spoil the matrices below.
    const float scale = std::isfinite(spec.height) && spec.height > 0.05f ? spec.height / 1.8f : 1.0f;
    const float yaw = std::isfinite(spec.yaw) ? spec.yaw : 0.0f;
    auto color = [&](FigurePart part) { return FigurePartColor(part, spec.bodyColor); };

    // Applied right to left: scale about the feet, turn, then move to the world point. Lengths
    // further down are therefore those of the 1.8 m figure.
    glm::mat4 root = At(spec.feet) *
                     glm::rotate(glm::mat4(1.0f), glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(scale));
    // Lying: the figure tips over backwards about its feet and rests a body's depth above the ground.
    const float lying = std::clamp(p.lying, 0.0f, 1.0f);
    // The lift matches the back of the vest, which lies 0.125 m behind the body's axis. At lying
    // 0.5 the figure leans 45 degrees and is lifted 0.06 m.
    root = root * At({0.0f, 0.12f * lying, 0.0f}) * Swing(90.0f * lying);
    // `bob` counts in body heights: 1.8 times the root scale makes the shift bob * spec.height.
    // Coming after the tip, it runs along the body's own axis.
    root = root * At({0.0f, p.bob * 1.8f, 0.0f});

    // Legs from the hips: boot, shin, thigh.
    const glm::mat4 pelvis = root * At({0.0f, kHipY, 0.0f});
    // Side -1 goes first, so the left parts come before the right ones as FigurePart lists them.
    for (int side = -1; side <= 1; side += 2) {
        const bool left = side < 0;
        const glm::mat4 hipJoint =
            pelvis * At({kHipX * float(side), 0.0f, 0.0f}) * Swing(left ? p.leftHip : p.rightHip);
        // The minus folds the shin backwards for a positive knee angle, while a positive hip angle
        // swings the thigh forward.
        const glm::mat4 kneeJoint =
            hipJoint * At({0.0f, -kThigh, 0.0f}) * Swing(-(left ? p.leftKnee : p.rightKnee));
        const glm::mat4 ankle = kneeJoint * At({0.0f, -kShin, 0.0f});
        out.push_back(Block(ankle, {0.0f, -0.02f, 0.04f}, {0.14f, 0.11f, 0.27f},
                            color(left ? FigurePart::LeftBoot : FigurePart::RightBoot), Material::Plain));
        out.push_back(Segment(kneeJoint, kShin, 0.13f, 0.15f,
                              color(left ? FigurePart::LeftShin : FigurePart::RightShin), Material::Cloth));
        out.push_back(Segment(hipJoint, kThigh, 0.16f, 0.18f,
                              color(left ? FigurePart::LeftThigh : FigurePart::RightThigh), Material::Cloth));
    }

    // Torso, leaning forward about the hips and turning with a flinch; belt, torso, vest.
    const glm::mat4 waist = pelvis * Swing(-p.torsoPitch) *
                            glm::rotate(glm::mat4(1.0f), glm::radians(p.torsoTwist), glm::vec3(0, 1, 0));
    // The belt hangs on the pelvis, not the waist, so it stays with the hips while the torso leans
    // and twists.
    out.push_back(
        Block(pelvis, {0.0f, 0.0f, 0.0f}, {0.36f, 0.12f, 0.22f}, color(FigurePart::Belt), Material::Plain));
    out.push_back(Block(waist, {0.0f, kTorso * 0.5f, 0.0f}, {0.38f, kTorso, 0.21f}, color(FigurePart::Torso),
                        Material::Cloth));
    out.push_back(Block(waist, {0.0f, kTorso * 0.58f, 0.01f}, {0.42f, kTorso * 0.62f, 0.27f},
                        color(FigurePart::Vest), Material::Cloth));

    // The rifle, carried low across the body and raised to the right shoulder as the aim rises;
    // the arms reach for its grip and handguard.
    const glm::mat4 chest = waist * At({0.0f, kTorso, 0.0f});
    // Clamped because glm::mix runs on past its ends. An aim of 0.5 gives a pitch of 14 degrees
    // and an inward turn of 15.5.
    const float aim = std::clamp(p.aim, 0.0f, 1.0f);
    const glm::vec3 carry = glm::mix(glm::vec3(0.10f, -0.30f, 0.24f), glm::vec3(0.12f, -0.06f, 0.20f), aim);
    const float drop = std::clamp(p.rifleDrop, 0.0f, 1.0f);
    // Positive pitch turns the muzzle down. The drop term closes whatever gap the aim leaves to 90
    // degrees: carried low and fully dropped, 28 + (90 - 28) = 90, straight down.
    const float pitch =
        glm::mix(28.0f, 0.0f, aim) + p.recoil * 6.0f + drop * (90.0f - glm::mix(28.0f, 0.0f, aim));
    const float inward = glm::mix(28.0f, 3.0f, aim);
    const glm::mat4 rifle = chest * At(carry - glm::vec3(0.0f, 0.0f, p.recoil * 0.04f)) *
                            glm::rotate(glm::mat4(1.0f), glm::radians(-inward), glm::vec3(0, 1, 0)) *
                            glm::rotate(glm::mat4(1.0f), glm::radians(pitch), glm::vec3(1, 0, 0));
    // `rifle` already contains `chest`, so the inverse brings both points back to the frame the
    // shoulders are given in. The arms thus follow recoil and drop with no handling of their own.
    const glm::vec3 grip = glm::vec3(glm::inverse(chest) * rifle * glm::vec4(0.0f, -0.07f, 0.06f, 1.0f));
    const glm::vec3 guard = glm::vec3(glm::inverse(chest) * rifle * glm::vec4(0.0f, -0.05f, 0.34f, 1.0f));
    for (int side = -1; side <= 1; side += 2) {
        const bool left = side < 0;
        const glm::vec3 shoulder{kShoulderX * float(side), -0.06f, 0.0f};
        const glm::vec3 hand = left ? guard : grip;
        // The pole points outwards, down and a little back, which keeps the elbows away from the
        // body.
        const glm::vec3 elbow = Elbow(shoulder, hand, {float(side) * 0.6f, -1.0f, -0.2f});
        out.push_back(Beam(chest, shoulder, elbow, 0.11f, 0.11f,
                           color(left ? FigurePart::LeftUpperArm : FigurePart::RightUpperArm),
                           Material::Cloth));
        out.push_back(Beam(chest, elbow, hand, 0.09f, 0.09f,
                           color(left ? FigurePart::LeftForearm : FigurePart::RightForearm),
                           Material::Cloth));
        out.push_back(Block(chest, hand, glm::vec3(0.08f),
                            color(left ? FigurePart::LeftHand : FigurePart::RightHand), Material::Plain));
    }

    // Head and helmet.
    out.push_back(Block(chest, {0.0f, 0.04f + kHead * 0.5f, 0.01f}, glm::vec3(kHead), color(FigurePart::Head),
                        Material::Plain));
    // The sphere is scaled by its radius, so it is 0.22 * 0.66 = 0.145 m to each side and stands
    // out past the head's 0.11 m.
    out.push_back(Part(chest * At({0.0f, 0.04f + kHead * 0.78f, -0.005f}) *
                           glm::scale(glm::mat4(1.0f), {kHead * 0.66f, kHead * 0.46f, kHead * 0.72f}),
                       Primitive::Sphere, color(FigurePart::Helmet), Material::Plain));

    // The rifle's parts along its local +Z: stock, body, barrel, magazine.
    out.push_back(Block(rifle, {0.0f, -0.02f, -0.08f}, {0.05f, 0.09f, 0.22f}, color(FigurePart::RifleStock),
                        Material::Metal));
    out.push_back(Block(rifle, {0.0f, 0.0f, 0.18f}, {0.06f, 0.08f, 0.36f}, color(FigurePart::RifleBody),
                        Material::Metal));
    // Starts at 0.35 m, a centimetre inside the rifle body's front end at 0.36 m, so no gap shows
    // between them.
    out.push_back(Block(rifle, {0.0f, 0.01f, 0.50f}, {0.025f, 0.025f, 0.30f}, color(FigurePart::RifleBarrel),
                        Material::Metal));
    out.push_back(Block(rifle, {0.0f, -0.09f, 0.20f}, {0.04f, 0.13f, 0.06f}, color(FigurePart::RifleMagazine),
                        Material::Metal));
}

}  // namespace render
