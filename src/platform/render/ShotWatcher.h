#pragma once
#include <cstdint>
#include <unordered_map>

#include "platform/engine/SceneSearch.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcGun.h"
#include "platform/render/Effects.h"

namespace render {

struct View;

/// Turns the weapons' shots, as the kit publishes them, into effects: each trigger pull of the
/// player's drawn gun (its shot count rose) gives a muzzle flash at the barrel in view, a casing
/// thrown out to the right, and for every ray of the pull that met something an impact by what it
/// met (`ImpactFor`) and, on a surface, a hit mark; each shot an NPC gun fires (its shot count rose)
/// gives a flash half a metre in front of the NPC's eye point. Called once per drawn frame, after
/// the frame's step.
///
/// Turn it off (Frontend::SetWatchShots) once the weapons push their own effects, or both show.
class ShotWatcher {
public:
    void Observe(engine::World& world, const View& view);

    /// What a shot throws up off `object`: blood off an NPC (a hit zone or anything under its hit
    /// points), sparks off metal (its ShapeColor's material, else the default for its layer and
    /// name), dust off anything else.
    static Effects::ImpactKind ImpactFor(const engine::GameObject& object);

private:
    // The guns in the scene, searched again only when its hierarchy changes.
    engine::SceneSearch<kit::GunComponent> playerGuns{true};
    engine::SceneSearch<kit::NpcGun> npcGuns{true};
    std::unordered_map<std::uint64_t, std::uint64_t> playerShots;
    std::unordered_map<std::uint64_t, int> npcShotCounts;
};

}  // namespace render
