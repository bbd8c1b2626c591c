#include "platform/render/ShotWatcher.h"

#include <unordered_set>

#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcGun.h"
#include "platform/physics/Physics.h"
#include "platform/render/Effects.h"
#include "platform/render/View.h"
#include "platform/render/ViewWeapon.h"

namespace render {

void ShotWatcher::Observe(engine::World& world, const View& view) {
    std::unordered_set<std::uint64_t> seenGuns, seenNpcGuns;
    for (kit::GunComponent* gun : world.FindObjectsOfType<kit::GunComponent>(true)) {
        seenGuns.insert(gun->InstanceId());
        auto [it, added] = playerShotTimes.try_emplace(gun->InstanceId(), gun->shootStartTime);
        if (added || it->second == gun->shootStartTime) continue;
        it->second = gun->shootStartTime;
        if (!gun->IsActiveAndEnabled() || view.source == View::Source::Overview) continue;
        Effects& effects = Effects::Of(world);
        effects.AddMuzzleFlash(view.position + math::Rotate(view.rotation, MuzzleInView()), 0.14f);
        if (physics::Physics* physics = physics::Physics::Find(world)) {
            physics::QuerySettings settings;
            settings.includeTriggers = false;
            physics::RaycastHit hit;
            if (physics->Raycast(view.position, view.Forward(), gun->range, gun->hitMask, &hit, settings))
                effects.AddHitMark(hit.point, hit.normal);
        }
    }
    for (kit::NpcGun* gun : world.FindObjectsOfType<kit::NpcGun>(true)) {
        seenNpcGuns.insert(gun->InstanceId());
        auto [it, added] = npcShotCounts.try_emplace(gun->InstanceId(), gun->ShotsFired());
        if (added || gun->ShotsFired() <= it->second) {
            it->second = gun->ShotsFired();
            continue;
        }
        it->second = gun->ShotsFired();
        if (const auto* brain = gun->GetComponent<kit::NpcBrain>())
            Effects::Of(world).AddMuzzleFlash(brain->EyePoint() + brain->transform().Forward() * 0.5f);
    }
    std::erase_if(playerShotTimes, [&](const auto& e) { return !seenGuns.count(e.first); });
    std::erase_if(npcShotCounts, [&](const auto& e) { return !seenNpcGuns.count(e.first); });
}

}  // namespace render
