#include "app/ContentRules.h"

#include <set>

#include "platform/engine/Engine.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/WaypointRoute.h"
#include "player/FollowWaypoints.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/WeaponsInfo.h"

namespace app {

namespace {

std::string SceneFile(const std::string& scene) { return "scenes/" + scene + ".json"; }

/// Checks one loaded level scene.
void CheckLevelScene(engine::World& world, const std::string& scene, const state::WeaponsInfo* weapons,
                     std::vector<std::string>& out) {
    const std::string file = SceneFile(scene);
    auto offence = [&](const std::string& what) { out.push_back(file + ": " + what); };

    // The player's gun objects carry the weapon records' names, in catalogue order.
    engine::GameObject* player = world.Find("FPS Player");
    if (!player) {
        offence("no object named \"FPS Player\"");
    } else if (auto* arsenal = player->GetComponentInChildren<kit::PlayerArsenal>(true); !arsenal) {
        offence("\"FPS Player\" has no PlayerArsenal");
    } else if (weapons) {
        const std::size_t n = weapons->weapons.size();
        if (arsenal->weaponOrder.size() != n)
            offence("the player carries " + std::to_string(arsenal->weaponOrder.size()) + " gun objects, the weapon catalogue has " +
                    std::to_string(n));
        for (std::size_t i = 0; i < n && i < arsenal->weaponOrder.size(); ++i) {
            const state::Weapon* w = weapons->weapons[i];
            engine::GameObject* gun = arsenal->weaponOrder[i].Get();
            if (w && (!gun || gun->Name() != w->Name()))
                offence("gun object " + std::to_string(i) + " is " + (gun ? "\"" + gun->Name() + "\"" : std::string("missing")) +
                        ", the weapon record is \"" + w->Name() + "\"");
        }
    }

    // Waves: SpawnTriggers among the direct children of "PlayerWaypoints", non-empty, on the route in
    // the same order.
    engine::GameObject* waypoints = world.Find("PlayerWaypoints");
    if (!waypoints) {
        offence("no object named \"PlayerWaypoints\"");
    } else {
        std::vector<engine::GameObject*> waves;
        for (int i = 0; i < waypoints->transform().ChildCount(); ++i) {
            engine::GameObject& child = waypoints->transform().GetChild(i)->gameObject();
            if (auto* trigger = child.GetComponent<kit::SpawnTrigger>()) {
                waves.push_back(&child);
                if (trigger->WaveSize() == 0) offence("the wave at PlayerWaypoints/" + child.Name() + " has no NPCs");
                for (std::size_t k = 0; k < trigger->npcsToTrigger.size(); ++k)
                    if (!trigger->npcsToTrigger[k])
                        offence("the wave at PlayerWaypoints/" + child.Name() + " lists no NPC at entry " + std::to_string(k));
            }
        }
        if (waves.empty()) offence("no SpawnTrigger among the direct children of \"PlayerWaypoints\"");
        if (auto* route = waypoints->GetComponent<kit::WaypointRoute>()) {
            int last = -1;
            for (engine::GameObject* wave : waves) {
                const int at = route->IndexOf(wave);
                if (at < 0)
                    offence("the wave PlayerWaypoints/" + wave->Name() + " is not on the player's route");
                else if (at < last)
                    offence("the wave PlayerWaypoints/" + wave->Name() + " comes earlier on the route than the wave before it");
                last = std::max(last, at);
            }
        } else {
            offence("\"PlayerWaypoints\" has no WaypointRoute");
        }
    }

    // NPCs: present and active at load, first waypoint within their route.
    for (kit::NpcBrain* npc : world.FindObjectsOfType<kit::NpcBrain>(true)) {
        const std::string path = npc->gameObject().Path();
        if (!npc->gameObject().IsActiveInHierarchy()) offence("NPC " + path + " is inactive when the level loads, so it is never counted");
        if (npc->waypointRoute) {
            const int count = npc->waypointRoute->Count();
            if (npc->firstWaypoint < 1 || npc->firstWaypoint > count)
                offence("NPC " + path + ": firstWaypoint " + std::to_string(npc->firstWaypoint) + " is outside 1 to " +
                        std::to_string(count));
        }
    }

    // Follower loops need two waypoints farther apart than the follower's threshold.
    for (player::FollowWaypoints* f : world.FindObjectsOfType<player::FollowWaypoints>(true)) {
        const std::string path = f->gameObject().Path();
        if (!f->waypointRoute) {
            offence("FollowWaypoints on " + path + " has no route");
            continue;
        }
        bool spread = false;
        const int count = f->waypointRoute->Count();
        for (int a = 0; a < count && !spread; ++a)
            for (int b = a + 1; b < count && !spread; ++b) {
                auto pa = f->waypointRoute->PositionAt(a), pb = f->waypointRoute->PositionAt(b);
                spread = pa && pb && math::Distance(*pa, *pb) > f->distanceThreshold;
            }
        if (!spread) offence("FollowWaypoints on " + path + ": its route needs two waypoints farther apart than " +
                              std::to_string(f->distanceThreshold));
    }
}

}  // namespace

std::vector<std::string> CheckContentRules(engine::World& world) {
    std::vector<std::string> out;
    const auto* levels = world.resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    const auto* weapons = world.resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    const std::string levelsFile = std::string(state::LevelsInfo::kResourcePath) + ".json";
    const std::string weaponsFile = std::string(state::WeaponsInfo::kResourcePath) + ".json";
    if (!levels) out.push_back(levelsFile + ": the level catalogue does not load");
    if (!weapons) out.push_back(weaponsFile + ": the weapon catalogue does not load");
    if (weapons && weapons->weapons.empty()) out.push_back(weaponsFile + ": no weapons");

    if (levels) {
        for (std::size_t i = 0; i < levels->levels.size(); ++i) {
            const state::Level* level = levels->levels[i];
            const std::string where = levelsFile + ": level " + std::to_string(i);
            if (!level) {
                out.push_back(where + " is empty");
                continue;
            }
            if (!level->recommendedWeapon) out.push_back(where + " (" + level->Name() + ") names no recommended weapon");
            if (level->rewardPerHeadshot <= 0) out.push_back(where + " (" + level->Name() + ") pays no headshot reward");
        }
    }

    // The level count and scene numbers come from the loader in the managers template.
    const state::LevelLoader* loader = nullptr;
    const std::vector<std::string> scenes = world.BuildList();
    if (!scenes.empty() && world.LoadSceneNow(scenes.front())) loader = state::LevelLoader::Instance();
    if (!loader) {
        out.push_back("build-list.json: the first scene carries no LevelLoader");
        return out;
    }
    const int total = loader->totalLevels;
    const int first = loader->firstLevelIndex;
    if (levels && int(levels->levels.size()) != total)
        out.push_back(levelsFile + ": " + std::to_string(levels->levels.size()) + " levels, the loader's totalLevels is " +
                      std::to_string(total));
    if (first < 0 || first + total > int(scenes.size())) {
        out.push_back("build-list.json: levels are scenes " + std::to_string(first) + " to " + std::to_string(first + total - 1) +
                      ", the build list has " + std::to_string(scenes.size()) + " scenes");
        return out;
    }
    for (const char* menu : {"MainMenu", "LevelSelection", "WeaponSelection"}) {
        const int at = world.BuildIndexOf(menu);
        if (at < 0) out.push_back(std::string("build-list.json: no scene \"") + menu + "\"");
        else if (at >= first && at < first + total)
            out.push_back(std::string("build-list.json: \"") + menu + "\" sits among the level scenes");
    }
    for (int i = 0; i < total; ++i) {
        const std::string& scene = scenes[first + i];
        if (!world.LoadSceneNow(first + i)) continue;  // already reported by the loading check
        CheckLevelScene(world, scene, weapons, out);
    }
    return out;
}

}  // namespace app
