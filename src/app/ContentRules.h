#pragma once
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

/// The content rules that the game's code relies on but does not test itself: the level catalogue
/// against the level count and the build list, every level naming a recommended weapon and paying
/// a headshot reward, the player's gun objects named as the weapon records, waves present, non-empty
/// and on the player's route, NPCs active at load with their first waypoint in range, and follower
/// loops long enough to follow. `world` has its types registered and its content root set; each
/// level scene is loaded in turn. Returns one line per offence, naming its file.
std::vector<std::string> CheckContentRules(engine::World& world);

}  // namespace app
