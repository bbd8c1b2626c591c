#pragma once
#include <cstdint>
#include <unordered_map>

namespace engine {
class World;
}

namespace render {

struct View;

/// Turns the weapons' shots into effects while the weapon code pushes none itself: each trigger pull
/// of the player's drawn gun (its shot start time moved) gives a muzzle flash at the barrel in view
/// and a hit mark where the view's centre ray meets the gun's hit layers (the shot's own spread is
/// not known here); each shot an NPC gun fires (its shot count rose) gives a flash half a metre in
/// front of the NPC's eye point. Called once per drawn frame, after the frame's step.
///
/// Turn it off (Frontend::SetWatchShots) once the weapons push their own effects, or both show.
class ShotWatcher {
public:
    void Observe(engine::World& world, const View& view);

private:
    std::unordered_map<std::uint64_t, float> playerShotTimes;
    std::unordered_map<std::uint64_t, int> npcShotCounts;
};

}  // namespace render
