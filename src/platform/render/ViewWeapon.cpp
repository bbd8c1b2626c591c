#include "platform/render/ViewWeapon.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/render/HeldModel.h"
#include "platform/render/Palette.h"

namespace render {

namespace {

const math::Vector3 kGrip{0.21f, -0.23f, 0.52f};
constexpr float kKickSeconds = 0.12f;

SolidDraw Box(const glm::mat4& frame, const math::Vector3& center, const math::Vector3& size,
              const math::Vector4& color, Material material = Material::Metal) {
    SolidDraw s;
    s.primitive = Primitive::Box;
    s.model = frame * glm::translate(glm::mat4(1.0f), center) * glm::scale(glm::mat4(1.0f), size);
    s.color = color;
    s.material = material;
    return s;
}

// The boxes of a held model in the hand's frame: barrel turned from the model's +X to forward, the
// grip (or the middle) in the hand. False when the model has no boxes.
bool AppendModel(const engine::Template& model, const glm::mat4& hand, std::vector<SolidDraw>& out) {
    const std::vector<HeldModel::Box> boxes = HeldModel::BoxesOf(model);
    if (boxes.empty()) return false;
    math::Vector3 grip{0.0f}, lo{1e9f}, hi{-1e9f};
    bool hasGrip = false;
    for (const HeldModel::Box& b : boxes) {
        lo = glm::min(lo, b.center - b.size * 0.5f);
        hi = glm::max(hi, b.center + b.size * 0.5f);
        if (!hasGrip && b.name == "Grip") grip = b.center, hasGrip = true;
    }
    if (!hasGrip) grip = (lo + hi) * 0.5f;
    // The grip's top under the hand, the rest of the gun ahead of and behind it.
    const glm::mat4 frame = hand * glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(0, 1, 0)) *
                            glm::translate(glm::mat4(1.0f), -grip + math::Vector3{0.0f, -0.06f, 0.0f});
    for (const HeldModel::Box& b : boxes) out.push_back(Box(frame, b.center, b.size, b.color, b.material));
    return true;
}

}  // namespace

const kit::GunComponent* FindDrawnGun(engine::World& world) {
    for (kit::GunComponent* gun : world.FindObjectsOfType<kit::GunComponent>())
        if (gun->IsActiveAndEnabled()) return gun;
    return nullptr;
}

math::Vector3 MuzzleInView() {
    return kGrip + math::Vector3{0.0f, 0.03f, 0.42f};
}

void AppendViewWeapon(const kit::GunComponent& gun, float now, std::vector<SolidDraw>& out) {
    const float sinceShot = now - gun.shootStartTime;
    const float kick = sinceShot >= 0.0f && sinceShot < kKickSeconds ? 1.0f - sinceShot / kKickSeconds : 0.0f;
    const float lowered = gun.IsReloading() ? 1.0f : 0.0f;

    glm::mat4 frame =
        glm::translate(glm::mat4(1.0f), kGrip + math::Vector3{0.0f, -0.18f * lowered, -0.05f * kick});
    // Kick lifts the muzzle, a reload tips it down and inwards.
    frame = frame *
            glm::rotate(glm::mat4(1.0f), glm::radians(-6.0f * kick + 35.0f * lowered), glm::vec3(1, 0, 0));
    frame = frame * glm::rotate(glm::mat4(1.0f), glm::radians(-20.0f * lowered), glm::vec3(0, 1, 0));

    if (const auto* held = gun.GetComponent<HeldModel>(); held && held->IsEnabled() && held->model)
        if (AppendModel(*held->model, frame * glm::translate(glm::mat4(1.0f), {0.0f, -0.04f, -0.02f}), out))
            return;

    // Without a model: longer guns for later slots of the weapon set, so a switch shows.
    const float length = 0.30f + 0.035f * float(std::clamp(gun.weaponNumber, 0, 4));
    const math::Vector4 metal = palette::kWeapon;
    const math::Vector4 dark{metal.r * 0.6f, metal.g * 0.6f, metal.b * 0.6f, 1.0f};
    out.push_back(Box(frame, {0.0f, 0.0f, 0.02f}, {0.06f, 0.075f, length}, metal));  // receiver
    out.push_back(Box(frame, {0.0f, 0.03f, length * 0.5f + 0.1f}, {0.024f, 0.024f, 0.22f}, dark));  // barrel
    out.push_back(Box(frame, {0.0f, -0.08f, -0.06f}, {0.045f, 0.1f, 0.05f}, dark));                 // grip
    out.push_back(Box(frame, {0.0f, -0.09f, 0.07f}, {0.04f, 0.11f, 0.06f}, metal));  // magazine
}

}  // namespace render
