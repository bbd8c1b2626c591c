/*
 * Compares each gun's shot count with the one remembered from an earlier call and adds effects to
 * the world when it has moved. Observe handles player guns, then NPC guns, with one count map each
 * keyed by instance id, and last drops the entries of guns it did not find. Only counts are
 * compared, so several shots between two calls give one set of effects.
 */
#include "platform/render/ShotWatcher.h"

#include <unordered_set>

#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/render/Materials.h"
#include "platform/render/ShapeColor.h"
#include "platform/render/View.h"
#include "platform/render/ViewWeapon.h"

namespace render {

Effects::ImpactKind ShotWatcher::ImpactFor(const engine::GameObject& object) {
    // Tested before any material, so a ShapeColor on an NPC's part does not change the blood.
    if (object.GetComponent<kit::HitZone>() || object.GetComponentInParent<kit::NpcHealth>() ||
        object.GetComponentInParent<kit::NpcBrain>())
        return Effects::ImpactKind::Blood;
    Material material = DefaultMaterial(object.Layer(), object.Name());
    if (const auto* tint = object.GetComponent<ShapeColor>(); tint && tint->IsEnabled() && tint->material)
        material = *tint->material;
    return material == Material::Metal ? Effects::ImpactKind::Sparks : Effects::ImpactKind::Dust;
}

void ShotWatcher::Observe(engine::World& world, const View& view) {
    std::unordered_set<std::uint64_t> seenGuns, seenNpcGuns;
    for (kit::GunComponent* gun : playerGuns.Find(world)) {
        seenGuns.insert(gun->InstanceId());
        // A gun met for the first time only has its count stored; shots it fired earlier show
        // nothing.
        auto [it, added] = playerShots.try_emplace(gun->InstanceId(), gun->ShotsFired());
        if (added || it->second == gun->ShotsFired()) continue;
        it->second = gun->ShotsFired();
        // The count is already stored here, so shots skipped by this test are not replayed once
        // the gun or view qualifies again.
        if (!gun->IsActiveAndEnabled() || view.source == View::Source::Overview) continue;
        Effects& effects = Effects::Of(world);
        effects.AddMuzzleFlash(view.position + math::Rotate(view.rotation, MuzzleInView(*gun)), 0.14f);
        // Thrown up and to the right, a little differently each shot.
        const float vary = float(gun->ShotsFired() % 5u) * 0.12f;
        // Shot 7 gives vary = 2 * 0.12 = 0.24 and so the view-space vector (1.54, 1.36, -0.06);
        // the pattern repeats every five shots.
        effects.AddCasing(view.position + math::Rotate(view.rotation, EjectionPortInView()),
                          math::Rotate(view.rotation, math::Vector3{1.3f + vary, 1.6f - vary, -0.3f + vary}));
        for (const kit::GunComponent::ShotRay& ray : gun->LastShotRays()) {
            const engine::GameObject* object = ray.object.Get();
            if (!ray.hit || !object) continue;
            const Effects::ImpactKind kind = ImpactFor(*object);
            if (kind == Effects::ImpactKind::Blood) {
                // Blood leaves back along the ray, not along the surface normal, and makes no hit
                // mark.
                effects.AddImpact(ray.point, -ray.direction, kind);
            } else {
                effects.AddImpact(ray.point, ray.normal, kind);
                effects.AddHitMark(ray.point, ray.normal);
            }
        }
    }
    for (kit::NpcGun* gun : npcGuns.Find(world)) {
        seenNpcGuns.insert(gun->InstanceId());
        auto [it, added] = npcShotCounts.try_emplace(gun->InstanceId(), gun->ShotsFired());
        // A count that fell becomes the new baseline, so the next rise is measured from it.
        if (added || gun->ShotsFired() <= it->second) {
            it->second = gun->ShotsFired();
            continue;
        }
        it->second = gun->ShotsFired();
        if (const auto* brain = gun->GetComponent<kit::NpcBrain>())
            Effects::Of(world).AddMuzzleFlash(brain->EyePoint() + brain->transform().Forward() * 0.5f);
    }
    std::erase_if(playerShots, [&](const auto& e) { return !seenGuns.count(e.first); });
    std::erase_if(npcShotCounts, [&](const auto& e) { return !seenNpcGuns.count(e.first); });
}

}  // namespace render
