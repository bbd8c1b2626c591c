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
/// and on the player's route, the scripted walk able to reach every wave (each waypoint within its
/// arrival distance of where the player's origin can be, each straight leg clear of level geometry)
/// and turning at a look speed above 0, NPCs active at load with their first waypoint in range,
/// follower loops long enough to follow; and the menus: each shop button bound to its own weapon,
/// one level-selection tile per level bound to that level, the sensitivity slider's range, and the
/// daily reminder in the main menu with its texts.
/// `world` has its types registered and its content root set; each menu and level scene is loaded
/// in turn. Returns one line per offence, naming its file. Content that plays but may surprise (a
/// wave soldier whose spawn chance is below 1) goes to `warnings` when given.
std::vector<std::string> CheckContentRules(engine::World& world,
                                           std::vector<std::string>* warnings = nullptr);

}  // namespace app
