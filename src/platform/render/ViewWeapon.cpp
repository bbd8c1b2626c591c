#include "platform/render/ViewWeapon.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/render/HeldModel.h"
#include "platform/render/Palette.h"

namespace render {

namespace {

const math::Vector3 kGrip{0.2f, -0.2f, 0.42f};

SolidDraw Box(const glm::mat4& frame, const math::Vector3& center, const math::Vector3& size,
              const math::Vector4& color, Material material = Material::Metal) {
    SolidDraw s;
    s.primitive = Primitive::Box;
    s.model = frame * glm::translate(glm::mat4(1.0f), center) * glm::scale(glm::mat4(1.0f), size);
    s.color = color;
    s.material = material;
    return s;
}

// How a model sits in the hand: the point held (its "Grip" part, or the middle), the middle of its
// front face (the muzzle), and the scale from the shop's size to the held length.
struct Fit {
    math::Vector3 grip{0.0f}, muzzle{0.0f};
    float scale = 1.0f;
};

Fit FitOf(const std::vector<HeldModel::Box>& boxes, float length) {
    Fit fit;
    math::Vector3 lo{1e9f}, hi{-1e9f};
    bool hasGrip = false;
    const HeldModel::Box* front = &boxes.front();
    for (const HeldModel::Box& b : boxes) {
        lo = glm::min(lo, b.center - b.size * 0.5f);
        hi = glm::max(hi, b.center + b.size * 0.5f);
        if (!hasGrip && b.name == "Grip") fit.grip = b.center, hasGrip = true;
        if (b.center.x + b.size.x * 0.5f > front->center.x + front->size.x * 0.5f) front = &b;
    }
    if (!hasGrip) fit.grip = (lo + hi) * 0.5f;
    fit.muzzle = {hi.x, front->center.y, front->center.z};
    const float own = hi.x - lo.x;
    if (length > 0.0f && own > 1e-4f) fit.scale = length / own;
    return fit;
}

float PlainLength(const kit::GunComponent& gun) {
    return 0.30f + 0.035f * float(std::clamp(gun.weaponNumber, 0, 4));
}

// The boxes of a held model in the hand's frame: barrel turned from the model's +X to forward, the
// grip in the hand. False when the model has no boxes.
bool AppendModel(const engine::Template& model, float length, const glm::mat4& hand,
                 std::vector<SolidDraw>& out) {
    const std::vector<HeldModel::Box> boxes = HeldModel::BoxesOf(model);
    if (boxes.empty()) return false;
    const Fit fit = FitOf(boxes, length);
    // The grip's top under the hand, the rest of the gun ahead of and behind it.
    const glm::mat4 frame = hand * glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(0, 1, 0)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(fit.scale)) *
                            glm::translate(glm::mat4(1.0f), -fit.grip + math::Vector3{0.0f, -0.06f, 0.0f});
    for (const HeldModel::Box& b : boxes) out.push_back(Box(frame, b.center, b.size, b.color, b.material));
    return true;
}

}  // namespace

const kit::GunComponent* FindDrawnGun(engine::World& world) {
    for (kit::GunComponent* gun : world.FindObjectsOfType<kit::GunComponent>())
        if (gun->IsActiveAndEnabled()) return gun;
    return nullptr;
}

math::Vector3 MuzzleInView(const kit::GunComponent& gun) {
    if (const auto* held = gun.GetComponent<HeldModel>(); held && held->IsEnabled() && held->model) {
        const std::vector<HeldModel::Box> boxes = HeldModel::BoxesOf(*held->model);
        if (!boxes.empty()) {
            const Fit fit = FitOf(boxes, held->length);
            return kGrip + math::Vector3{0.0f, -0.04f + (fit.muzzle.y - fit.grip.y - 0.06f) * fit.scale,
                                         -0.02f + (fit.muzzle.x - fit.grip.x) * fit.scale};
        }
    }
    return kGrip + math::Vector3{0.0f, 0.03f, PlainLength(gun) * 0.5f + 0.21f};
}

math::Vector3 EjectionPortInView() {
    return kGrip + math::Vector3{0.03f, 0.05f, 0.1f};
}

float KickAt(float sinceShot) {
    if (!(sinceShot >= 0.0f) || sinceShot >= kWeaponKickSeconds) return 0.0f;
    // All at once at the pull, then eased back, so it settles rather than snaps back.
    const float t = 1.0f - sinceShot / kWeaponKickSeconds;
    return t * t;
}

float ViewKickDegrees(const kit::GunComponent& gun, float now) {
    return kViewKickDegrees * KickAt(now - gun.shootStartTime);
}

View KickedView(engine::World& world, const View& view) {
    if (view.source == View::Source::Overview) return view;
    const kit::GunComponent* gun = FindDrawnGun(world);
    if (!gun) return view;
    const float degrees = ViewKickDegrees(*gun, world.time.Now());
    if (degrees == 0.0f) return view;
    View kicked = view;
    // About the view's own right axis; a negative turn lifts the forward.
    kicked.rotation = view.rotation * math::AngleAxis(-degrees, math::kRight);
    return kicked;
}

void AppendViewWeapon(const kit::GunComponent& gun, float now, std::vector<SolidDraw>& out) {
    const float kick = KickAt(now - gun.shootStartTime);
    // A reload tips the gun down and inwards, eased in and out over the reload's step, and keeps it
    // in sight.
    const float progress = gun.ReloadProgress();
    const float lowered =
        gun.IsReloading() ? std::min(1.0f, std::min(progress, 1.0f - progress) * 5.0f) : 0.0f;

    glm::mat4 frame = glm::translate(
        glm::mat4(1.0f), kGrip + math::Vector3{-0.03f * lowered, -0.02f * lowered, -0.05f * kick});
    // Kick lifts the muzzle; a reload dips it a little, turns it in and rolls it over to show the
    // magazine well.
    frame = frame *
            glm::rotate(glm::mat4(1.0f), glm::radians(-7.0f * kick + 10.0f * lowered), glm::vec3(1, 0, 0));
    frame = frame * glm::rotate(glm::mat4(1.0f), glm::radians(-15.0f * lowered), glm::vec3(0, 1, 0));
    frame = frame * glm::rotate(glm::mat4(1.0f), glm::radians(25.0f * lowered), glm::vec3(0, 0, 1));

    if (const auto* held = gun.GetComponent<HeldModel>(); held && held->IsEnabled() && held->model)
        if (AppendModel(*held->model, held->length,
                        frame * glm::translate(glm::mat4(1.0f), {0.0f, -0.04f, -0.02f}), out))
            return;

    // Without a model: longer guns for later slots of the weapon set, so a switch shows.
    const float length = PlainLength(gun);
    const math::Vector4 metal = palette::kWeapon;
    const math::Vector4 dark{metal.r * 0.6f, metal.g * 0.6f, metal.b * 0.6f, 1.0f};
    out.push_back(Box(frame, {0.0f, 0.0f, 0.02f}, {0.06f, 0.075f, length}, metal));  // receiver
    out.push_back(Box(frame, {0.0f, 0.03f, length * 0.5f + 0.1f}, {0.024f, 0.024f, 0.22f}, dark));  // barrel
    out.push_back(Box(frame, {0.0f, -0.08f, -0.06f}, {0.045f, 0.1f, 0.05f}, dark));                 // grip
    out.push_back(Box(frame, {0.0f, -0.09f, 0.07f}, {0.04f, 0.11f, 0.06f}, metal));  // magazine
}

}  // namespace render
