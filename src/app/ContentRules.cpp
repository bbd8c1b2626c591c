/*
 * Checks the game's content against rules that span several files, and collects one message per
 * offence, prefixed with the file at fault. CheckContentRules loads the level and weapon
 * catalogues, takes the level numbering from the LevelLoader of the first scene, and then loads
 * the menu and level scenes one after another into the same world. The helpers look at whichever
 * scene is loaded at that moment, so a check has to run before the next load. Offences are
 * gathered rather than thrown, and the run ends early when the numbering of the levels cannot be
 * used.
 */
#include "app/ContentRules.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/Settings.h"
#include "menus/WeaponSelection.h"
#include "npc/AI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/FollowWaypoints.h"
#include "player/PlayerAutoMovement.h"
#include "services/sdk/NotificationsManager.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace app {

namespace {

// The path is relative to the content root: it serves as the prefix of messages, and ButtonArgs
// gets it with the root put in front.
std::string SceneFile(const std::string& scene) {
    return "scenes/" + scene + ".json";
}

// Formats with two decimals, so 0.5 becomes "0.50". It adds no unit, which is why sensitivities,
// speeds, chances and hours go through it too.
std::string Metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

/// The scripted walk of the player, leg by leg up to the last wave: each waypoint must lie within the
/// walk's arrival distance of where the player's origin can be there (the mover stands his feet on
/// the ground, so his origin is half his height above it), and each straight leg must be clear of
/// level geometry at his origin's height and at his knees.
void CheckPlayerWalk(engine::World& world, engine::GameObject& player, const kit::WaypointRoute& route,
                     const player::PlayerAutoMovement& walk, int lastWave,
                     const std::function<void(const std::string&)>& offence) {
    // Without a PlayerMover the walk is judged with a body 2 high and a mask of layers 0 and 10.
    const kit::PlayerMover* mover = player.GetComponent<kit::PlayerMover>();
    const float body = mover ? mover->BodyHeight() : 2.0f;
    const std::uint32_t solid = mover ? mover->groundMask : (1u << 0) | (1u << 10);
    const float threshold = walk.distanceThreshold;
    physics::Physics& ph = physics::Physics::Of(world);
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    // The legs start at the player's own position, so his own colliders could show up as ground or
    // as an obstacle. Hits without an object are dropped too.
    auto notPlayer = [&](const physics::RaycastHit& h) {
        const engine::GameObject* go = h.gameObject.Get();
        return go && !go->transform().IsChildOf(player.transform());
    };
    // The ray starts one body height above the waypoint, so a waypoint placed a little below the
    // floor still finds that floor. The first hit that is not the player counts, which is the
    // nearest ground as long as RaycastAll lists hits by distance.
    auto groundUnder = [&](math::Vector3 p) -> std::optional<float> {
        for (const physics::RaycastHit& h :
             ph.RaycastAll(p + math::kUp * body, -math::kUp, 1000.0f, solid, settings))
            if (notPlayer(h)) return h.point.y;
        return std::nullopt;
    };
    auto blockerOf = [&](math::Vector3 a, math::Vector3 b) -> const engine::GameObject* {
        const math::Vector3 d = b - a;
        const float length = glm::length(d);
        // Two points in the same place have no direction, and the division by length below would
        // break. Written as a negation, the test also stops a length that is not a number.
        if (!(length > 1e-4f)) return nullptr;
        for (const physics::RaycastHit& h : ph.RaycastAll(a, d / length, length, solid, settings))
            if (notPlayer(h)) return h.gameObject.Get();
        return nullptr;
    };

    math::Vector3 from = player.transform().Position();
    std::string fromName = "the player's start";
    // The origin is half a body above the ground and the knees a quarter below that: with a body
    // of 2 the origin is at 1.0 and the knee ray at 0.5.
    const math::Vector3 toKnees{0.0f, body * 0.25f, 0.0f};
    for (int i = 0; i <= lastWave && i < route.Count(); ++i) {
        const engine::GameObject* wp = route.At(i);
        const std::optional<math::Vector3> p = route.PositionAt(i);
        // A missing waypoint is skipped without moving "from", so the next leg is tested from the
        // last waypoint that exists.
        if (!wp || !p) continue;
        const std::string name = wp->Path();
        const std::optional<float> ground = groundUnder(*p);
        if (!ground) {
            offence("the scripted walk cannot reach waypoint " + name + ": there is no ground under it");
            // Without ground there is no height for the player's origin here, so the legs after
            // this one cannot be tested either.
            return;
        }
        // With ground at 0 and a body of 2 the origin is at 1.0. A waypoint at height 1.8 is then
        // 0.8 off, an offence when the arrival distance is 0.5.
        const float origin = *ground + body * 0.5f;
        const float gap = std::fabs(p->y - origin);
        if (gap > threshold)
            offence("the scripted walk never reaches waypoint " + name + ": it stands " + Metres(gap) +
                    " m " + (p->y > origin ? "above" : "below") + " the player's origin there (" +
                    Metres(body * 0.5f) + " m above the ground), farther than the walk's arrival distance " +
                    Metres(threshold) + " m");
        // The leg ends where the player's origin would be, at the waypoint's x and z but not at
        // its height, so a waypoint hung too high does not tilt the ray.
        const math::Vector3 to{p->x, origin, p->z};
        const engine::GameObject* blocker = blockerOf(from, to);
        // The knee ray is cast when the upper one is clear, so a wall that blocks both gives one
        // offence.
        if (!blocker) blocker = blockerOf(from - toKnees, to - toKnees);
        if (blocker)
            offence("the scripted walk's straight leg from " + fromName + " to waypoint " + name +
                    " runs into " + blocker->Path());
        // The walk goes on from here even after an offence, so a single run can report several bad
        // legs.
        from = to;
        fromName = "waypoint " + name;
    }
}

/// Checks one loaded level scene.
void CheckLevelScene(engine::World& world, const std::string& scene, const state::WeaponsInfo* weapons,
                     std::vector<std::string>& out, std::vector<std::string>* warnings) {
    const std::string file = SceneFile(scene);
    // Both helpers put the scene file in front of the message. Warnings are dropped when the
    // caller passed no list for them.
    auto offence = [&](const std::string& what) { out.push_back(file + ": " + what); };
    auto warn = [&](const std::string& what) {
        if (warnings) warnings->push_back(file + ": " + what);
    };

    // The player's gun objects carry the weapon records' names, in catalogue order.
    engine::GameObject* player = world.Find("FPS Player");
    if (!player) {
        offence("no object named \"FPS Player\"");
    } else if (auto* arsenal = player->GetComponentInChildren<kit::PlayerArsenal>(true); !arsenal) {
        offence("\"FPS Player\" has no PlayerArsenal");
    } else if (weapons) {
        // Skipped when the catalogue did not load, which the caller has already reported.
        const std::size_t n = weapons->weapons.size();
        if (arsenal->weaponOrder.size() != n)
            offence("the player carries " + std::to_string(arsenal->weaponOrder.size()) +
                    " gun objects, the weapon catalogue has " + std::to_string(n));
        // Compares as far as the shorter list goes: with 5 weapons and 4 guns the count is
        // reported once and entries 0 to 3 are still compared. Empty catalogue entries are passed
        // over here.
        for (std::size_t i = 0; i < n && i < arsenal->weaponOrder.size(); ++i) {
            const state::Weapon* w = weapons->weapons[i];
            engine::GameObject* gun = arsenal->weaponOrder[i].Get();
            if (w && (!gun || gun->Name() != w->Name()))
                offence("gun object " + std::to_string(i) + " is " +
                        (gun ? "\"" + gun->Name() + "\"" : std::string("missing")) +
                        ", the weapon record is \"" + w->Name() + "\"");
        }
    }

    // Waves: SpawnTriggers among the direct children of "PlayerWaypoints", non-empty, on the route in
    // the same order.
    engine::GameObject* waypoints = world.Find("PlayerWaypoints");
    if (!waypoints) {
        offence("no object named \"PlayerWaypoints\"");
    } else {
        // Holds the direct children that carry a SpawnTrigger, in child order. The loops below
        // rely on both facts: they use the component without a null test and compare this order
        // with the route's.
        std::vector<engine::GameObject*> waves;
        for (int i = 0; i < waypoints->transform().ChildCount(); ++i) {
            engine::GameObject& child = waypoints->transform().GetChild(i)->gameObject();
            if (auto* trigger = child.GetComponent<kit::SpawnTrigger>()) {
                waves.push_back(&child);
                if (trigger->WaveSize() == 0)
                    offence("the wave at PlayerWaypoints/" + child.Name() + " has no NPCs");
                for (std::size_t k = 0; k < trigger->npcsToTrigger.size(); ++k)
                    if (!trigger->npcsToTrigger[k])
                        offence("the wave at PlayerWaypoints/" + child.Name() + " lists no NPC at entry " +
                                std::to_string(k));
                // A held soldier is one of the wave's own: holding another would never show him.
                for (std::size_t k = 0; k < trigger->npcsToHold.size(); ++k) {
                    const engine::GameObject* held = trigger->npcsToHold[k].Get();
                    bool listed = false;
                    // An empty held entry leaves "listed" false, but it is reported as missing
                    // first, so it gives one offence and not two.
                    for (const auto& ref : trigger->npcsToTrigger)
                        listed = listed || (held && ref.Get() == held);
                    if (!held)
                        offence("the wave at PlayerWaypoints/" + child.Name() + " holds no NPC at entry " +
                                std::to_string(k) + " of npcsToHold");
                    else if (!listed)
                        offence("the wave at PlayerWaypoints/" + child.Name() + " holds " + held->Path() +
                                ", who is not in its npcsToTrigger");
                }
            }
        }
        if (waves.empty()) offence("no SpawnTrigger among the direct children of \"PlayerWaypoints\"");
        for (engine::GameObject* wave : waves)
            for (const auto& ref : wave->GetComponent<kit::SpawnTrigger>()->npcsToTrigger) {
                // An empty entry was already reported above, and an NPC without an AI component
                // has no spawn chance to judge. A chance below 1 is a warning, not an offence.
                const npc::AI* ai = ref ? ref->GetComponent<npc::AI>() : nullptr;
                if (ai && ai->randomSpawnChance < 1.0f)
                    warn("NPC " + ref->Path() + " of the wave PlayerWaypoints/" + wave->Name() +
                         " has randomSpawnChance " + Metres(ai->randomSpawnChance) +
                         ": the wave may show fewer soldiers than it lists, or none");
            }
        if (auto* route = waypoints->GetComponent<kit::WaypointRoute>()) {
            // Keeps the furthest route index seen so far. For waves at 2, 5 and 4 the third is an
            // offence and "last" stays 5. A wave off the route has index -1 and leaves it
            // unchanged.
            int last = -1;
            for (engine::GameObject* wave : waves) {
                const int at = route->IndexOf(wave);
                if (at < 0)
                    offence("the wave PlayerWaypoints/" + wave->Name() + " is not on the player's route");
                else if (at < last)
                    offence("the wave PlayerWaypoints/" + wave->Name() +
                            " comes earlier on the route than the wave before it");
                last = std::max(last, at);
            }
            const auto walks = world.FindObjectsOfType<player::PlayerAutoMovement>(true);
            // The walk is tested up to the furthest wave, so waypoints beyond it are not looked
            // at. If no wave is on the route there is no end point, and if the scene holds several
            // walks the first is used.
            if (player && !walks.empty() && last >= 0)
                CheckPlayerWalk(world, *player, *route, *walks.front(), last, offence);
        } else {
            offence("\"PlayerWaypoints\" has no WaypointRoute");
        }
    }

    // The scripted walk turns at its look speed: one not above 0 would never finish a turn.
    for (player::PlayerAutoMovement* walk : world.FindObjectsOfType<player::PlayerAutoMovement>(true))
        if (!(walk->lookSpeed > 0.0f) || !std::isfinite(walk->lookSpeed))
            offence("PlayerAutoMovement on " + walk->gameObject().Path() + ": lookSpeed " +
                    Metres(walk->lookSpeed) +
                    " is not above 0, so the scripted walk would never finish turning");

    // NPCs: present and active at load, first waypoint within their route.
    for (kit::NpcBrain* npc : world.FindObjectsOfType<kit::NpcBrain>(true)) {
        const std::string path = npc->gameObject().Path();
        if (!npc->gameObject().IsActiveInHierarchy())
            offence("NPC " + path + " is inactive when the level loads, so it is never counted");
        if (npc->waypointRoute) {
            // firstWaypoint is one-based: with 4 waypoints 1 to 4 are valid and 0 is not. On an
            // empty route no value is valid, so an NPC assigned to one is always reported.
            const int count = npc->waypointRoute->Count();
            if (npc->firstWaypoint < 1 || npc->firstWaypoint > count)
                offence("NPC " + path + ": firstWaypoint " + std::to_string(npc->firstWaypoint) +
                        " is outside 1 to " + std::to_string(count));
        }
    }

    // Follower loops need two waypoints farther apart than the follower's threshold.
    for (player::FollowWaypoints* f : world.FindObjectsOfType<player::FollowWaypoints>(true)) {
        const std::string path = f->gameObject().Path();
        if (!f->waypointRoute) {
            offence("FollowWaypoints on " + path + " has no route");
            continue;
        }
        // Tries each pair once and stops at the first that is far enough apart. The distance has
        // to exceed the threshold, so a pair exactly at it does not count, nor does a pair with a
        // missing position.
        bool spread = false;
        const int count = f->waypointRoute->Count();
        for (int a = 0; a < count && !spread; ++a)
            for (int b = a + 1; b < count && !spread; ++b) {
                auto pa = f->waypointRoute->PositionAt(a), pb = f->waypointRoute->PositionAt(b);
                spread = pa && pb && math::Distance(*pa, *pb) > f->distanceThreshold;
            }
        if (!spread)
            offence("FollowWaypoints on " + path + ": its route needs two waypoints farther apart than " +
                    std::to_string(f->distanceThreshold));
    }
}

/// The constant arguments that a scene file binds to `method` in the click lists of its buttons, by
/// object path ("/Canvas/Weapons/WeaponBtn0"). Objects made from templates are not looked into.
std::map<std::string, std::vector<nlohmann::json>> ButtonArgs(const std::string& path,
                                                              const std::string& method) {
    // An object gets an entry when at least one call to the method is found, so a path absent from
    // the map means "not bound".
    std::map<std::string, std::vector<nlohmann::json>> out;
    std::ifstream in(path);
    // Parsing without exceptions turns a missing or malformed file into a discarded value. The
    // result is then an empty map, and callers report the buttons as not bound.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.is_object()) return out;
    // A std::function and not a plain lambda, because it has to call itself for the children.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& objects,
                                                                              const std::string& parent) {
        if (!objects.is_array()) return;
        for (const nlohmann::json& o : objects) {
            // An object without a name has no path, so it is left out together with its children.
            if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) continue;
            // Callers look this string up with GameObject::Path(), so the two must keep the same
            // form.
            const std::string at = parent + "/" + o["name"].get<std::string>();
            if (o.contains("components") && o["components"].is_array())
                for (const nlohmann::json& c : o["components"]) {
                    if (!c.is_object() || c.value("type", "") != "Button" || !c.contains("onClick")) continue;
                    if (!c["onClick"].is_array()) continue;
                    // A button may call the method more than once, and siblings of the same name
                    // share a path; their arguments all land in one list, and callers test each. A
                    // call without an argument is kept as null, so that it is judged and not
                    // overlooked.
                    for (const nlohmann::json& call : c["onClick"])
                        if (call.is_object() && call.value("method", "") == method)
                            out[at].push_back(call.contains("arg") ? call["arg"] : nlohmann::json());
                }
            if (o.contains("children")) walk(o["children"], at);
        }
    };
    walk(scene.value("objects", nlohmann::json::array()), "");
    return out;
}

/// The shop's weapon buttons: button i (weaponBtnWindows[i]) shows weapon i of the catalogue.
void CheckWeaponButtons(engine::World& world, const state::WeaponsInfo& weapons,
                        std::vector<std::string>& out) {
    const std::string file = SceneFile("WeaponSelection");
    auto offence = [&](const std::string& what) { out.push_back(file + ": " + what); };
    if (!world.LoadSceneNow("WeaponSelection")) return;  // reported by the loading check
    const menus::WeaponSelection* shop = world.FindObjectOfType<menus::WeaponSelection>(true);
    if (!shop) {
        offence("no WeaponSelection");
        return;
    }
    const auto bound = ButtonArgs(world.resources.Root() + "/" + file, "WeaponBtn_OnClick");
    // Goes by the catalogue, so buttons beyond its last weapon are not examined.
    for (std::size_t i = 0; i < weapons.weapons.size(); ++i) {
        const state::Weapon* want = weapons.weapons[i];
        const ui::Image* frame =
            i < shop->weaponBtnWindows.size() ? shop->weaponBtnWindows[i].Get() : nullptr;
        const std::string which = "weapon button " + std::to_string(i);
        if (!frame) {
            offence(which + " is missing from weaponBtnWindows (the catalogue has " +
                    std::to_string(weapons.weapons.size()) + " weapons)");
            // With no frame there is no path to look up, so the binding of this button cannot be
            // tested.
            continue;
        }
        const std::string at = frame->gameObject().Path();
        const auto it = bound.find(at);
        if (it == bound.end()) {
            offence(which + " (" + at + ") is not bound to WeaponBtn_OnClick");
            continue;
        }
        for (const nlohmann::json& arg : it->second) {
            // The argument names a resource. An argument that is not a string, or that does not
            // resolve, leaves "got" null and is printed raw in the message.
            const state::Weapon* got =
                arg.is_string() ? world.resources.Load<state::Weapon>(arg.get<std::string>()) : nullptr;
            // Compares addresses, not names, so it relies on Load giving the very object that the
            // catalogue refers to.
            if (got != want)
                offence(which + " (" + at + ") is bound to " +
                        (got ? "\"" + got->Name() + "\"" : arg.dump()) + ", the catalogue's weapon " +
                        std::to_string(i) + " is \"" + (want ? want->Name() : "?") + "\"");
        }
    }
}

/// Level selection: one tile per level, tile i (levelBorderImgs[i]) opening level i, with its name and
/// lock.
void CheckLevelTiles(engine::World& world, int total, std::vector<std::string>& out) {
    const std::string file = SceneFile("LevelSelection");
    auto offence = [&](const std::string& what) { out.push_back(file + ": " + what); };
    if (!world.LoadSceneNow("LevelSelection")) return;
    const menus::LevelSelection* screen = world.FindObjectOfType<menus::LevelSelection>(true);
    if (!screen) {
        offence("no LevelSelection");
        return;
    }
    // A list that is too short is an offence, a longer one is accepted. With 12 levels and 10
    // entries the message reads "10 entries for 12 levels".
    auto shortList = [&](std::size_t size, const char* list) {
        if (int(size) < total)
            offence(std::string(list) + " has " + std::to_string(size) + " entries for " +
                    std::to_string(total) + " levels");
    };
    shortList(screen->levelBorderImgs.size(), "levelBorderImgs");
    shortList(screen->levelNameTxts.size(), "levelNameTxts");
    shortList(screen->levelLockImgs.size(), "levelLockImgs");
    const auto bound = ButtonArgs(world.resources.Root() + "/" + file, "Level_OnClick");
    std::set<std::string> tiles;
    // Stops at the shorter of the two counts, since a list that is too short was reported above
    // and must not be read past its end.
    for (int i = 0; i < total && i < int(screen->levelBorderImgs.size()); ++i) {
        const ui::Image* tile = screen->levelBorderImgs[std::size_t(i)].Get();
        if (!tile) {
            offence("levelBorderImgs lists no tile for level " + std::to_string(i));
            continue;
        }
        const std::string at = tile->gameObject().Path();
        // Recorded before the binding is tested, so the set holds the tiles as listed, whether or
        // not they are bound.
        tiles.insert(at);
        const auto it = bound.find(at);
        if (it == bound.end()) {
            offence("the tile of level " + std::to_string(i) + " (" + at + ") is not bound to Level_OnClick");
            continue;
        }
        // The type is tested before the value is read: the text "2" and the number 2.0 are both
        // refused for level 2, and just the integer 2 passes.
        for (const nlohmann::json& arg : it->second)
            if (!arg.is_number_integer() || arg.get<int>() != i)
                offence("the tile of level " + std::to_string(i) + " (" + at + ") opens level " + arg.dump());
    }
    // The reverse direction: a button that calls Level_OnClick without being among the tiles
    // checked above. This also catches a tile listed beyond the last level.
    for (const auto& [at, args] : bound)
        if (!tiles.count(at))
            offence("the button " + at + " opens a level but is no level's tile: each level has one tile");
}

/// The daily reminder: a NotificationsManager in the main menu with at least one text, every text
/// with a title and a message, repeating after a positive number of hours.
void CheckReminder(engine::World& world, std::vector<std::string>& out) {
    // Works on the main menu scene, which the caller has to have loaded.
    auto offence = [&](const std::string& what) { out.push_back(SceneFile("MainMenu") + ": " + what); };
    using VantrelSDK::Notifications::NotificationsManager;
    const auto managers = world.FindObjectsOfType<NotificationsManager>(true);
    if (managers.empty()) {
        offence("no NotificationsManager: the daily reminder is never scheduled");
        return;
    }
    for (const NotificationsManager* m : managers) {
        const std::string at = "NotificationsManager on " + m->gameObject().Path();
        if (m->notifications.empty()) offence(at + " has no texts, so it schedules no reminder");
        // A text that lacks both parts gives one offence, which names the title.
        for (std::size_t i = 0; i < m->notifications.size(); ++i)
            if (m->notifications[i].title.empty() || m->notifications[i].message.empty())
                offence(at + ": text " + std::to_string(i) + " has no " +
                        (m->notifications[i].title.empty() ? "title" : "message"));
        // The negated comparison refuses 0, negative hours and values that are not numbers; the
        // second test refuses infinity.
        if (!(m->sendAfterHours > 0.0f) || !std::isfinite(m->sendAfterHours))
            offence(at + ": sendAfterHours " + Metres(m->sendAfterHours) + " is not above 0");
    }
}

/// The settings panel's sensitivity slider: a range of at least some width, the slider's own range
/// the same, and the default sensitivity inside it.
void CheckSensitivitySlider(engine::World& world, std::vector<std::string>& out) {
    const menus::MainMenu* menu = world.FindObjectOfType<menus::MainMenu>(true);
    if (!menu || !menu->settingsTemplate) {
        out.push_back(SceneFile("MainMenu") + ": the main menu has no settings panel template");
        return;
    }
    const engine::Template* tpl = menu->settingsTemplate;
    // Cuts the content root off the front, so the message names the file relative to the content
    // folder as the other checks do. rfind from position 0 is a test for that prefix.
    std::string file = tpl->File();
    const std::string root = world.resources.Root() + "/";
    if (file.rfind(root, 0) == 0) file = file.substr(root.size());
    auto offence = [&](const std::string& what) { out.push_back(file + ": " + what); };

    // Built asleep: nothing of the panel runs.
    engine::GameObject* holder = world.CreateGameObject("Settings (checking)");
    // The holder has to be inactive before the panel is created under it; switching it off
    // afterwards would be too late to keep the panel from starting.
    holder->SetActive(false);
    world.Instantiate(tpl, holder);
    const menus::Settings* settings = holder->GetComponentInChildren<menus::Settings>(true);
    // Reports without returning, because the holder still has to be destroyed at the end.
    if (!settings) {
        offence("no Settings on the panel");
    } else {
        const float lo = settings->minSensi, hi = settings->maxSensi;
        // The negated comparison catches equal ends, swapped ends and values that are not numbers.
        // An infinite end needs the separate test.
        if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi))
            offence("the sensitivity range minSensi " + Metres(lo) + " to maxSensi " + Metres(hi) +
                    " is empty");
        // The ends are compared exactly, so the slider has to carry the same numbers as the panel,
        // not merely close ones.
        const ui::Slider* slider = settings->aimSensiSlider.Get();
        if (!slider)
            offence("Settings has no aimSensiSlider");
        else if (slider->MinValue() != lo || slider->MaxValue() != hi)
            offence("the slider's own range " + Metres(slider->MinValue()) + " to " +
                    Metres(slider->MaxValue()) + " differs from minSensi " + Metres(lo) + " to maxSensi " +
                    Metres(hi));
        // Skipped when the scene has no Prefs. Both ends of the range are allowed for the default,
        // and a default that is not a number fails the negated test.
        if (const state::Prefs* prefs = world.FindObjectOfType<state::Prefs>(true))
            if (!(prefs->defaultSensi >= lo && prefs->defaultSensi <= hi))
                offence("the default sensitivity " + Metres(prefs->defaultSensi) +
                        " (Prefs defaultSensi) lies outside minSensi " + Metres(lo) + " to maxSensi " +
                        Metres(hi));
    }
    // Removed at once, so the checks that follow on this scene do not find the trial panel in it.
    world.DestroyImmediate(holder);
}

}  // namespace

// Returns the offences in the order they were found; an empty list means that no rule was broken.
// The world is used as a workbench: its scene is replaced several times, and the last one loaded
// stays. Warnings come from the level scenes alone, and the caller may pass null for them.
std::vector<std::string> CheckContentRules(engine::World& world, std::vector<std::string>* warnings) {
    std::vector<std::string> out;
    const auto* levels = world.resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    const auto* weapons = world.resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    const std::string levelsFile = std::string(state::LevelsInfo::kResourcePath) + ".json";
    const std::string weaponsFile = std::string(state::WeaponsInfo::kResourcePath) + ".json";
    // A catalogue that does not load is reported once, and the checks that need it are left out
    // while the others still run.
    if (!levels) out.push_back(levelsFile + ": the level catalogue does not load");
    if (!weapons) out.push_back(weaponsFile + ": the weapon catalogue does not load");
    if (weapons && weapons->weapons.empty()) out.push_back(weaponsFile + ": no weapons");

    if (levels) {
        for (std::size_t i = 0; i < levels->levels.size(); ++i) {
            const state::Level* level = levels->levels[i];
            const std::string where = levelsFile + ": level " + std::to_string(i);
            if (!level) {
                out.push_back(where + " is empty");
                // An empty entry has no fields to check, so the loop goes on to the next. Levels
                // are numbered from 0 in these messages.
                continue;
            }
            if (!level->recommendedWeapon)
                out.push_back(where + " (" + level->Name() + ") names no recommended weapon");
            if (level->rewardPerHeadshot <= 0)
                out.push_back(where + " (" + level->Name() + ") pays no headshot reward");
        }
    }

    // The level count and scene numbers come from the loader in the managers template.
    const state::LevelLoader* loader = nullptr;
    const std::vector<std::string> scenes = world.BuildList();
    // LevelLoader::Instance() is asked after the first scene is loaded, since that scene is
    // expected to bring the loader in.
    if (!scenes.empty() && world.LoadSceneNow(scenes.front())) loader = state::LevelLoader::Instance();
    if (!loader) {
        out.push_back("build-list.json: the first scene carries no LevelLoader");
        return out;
    }
    // Copied out now: other scenes are loaded below, and the loader is not touched again after
    // this.
    const int total = loader->totalLevels;
    const int first = loader->firstLevelIndex;
    // After a mismatch the checks go on with the loader's count.
    if (levels && int(levels->levels.size()) != total)
        out.push_back(levelsFile + ": " + std::to_string(levels->levels.size()) +
                      " levels, the loader's totalLevels is " + std::to_string(total));
    // With the first level at scene 3 and 12 levels, the levels are scenes 3 to 14 and the build
    // list needs at least 15. Returning here matters, because the last loop indexes the list with
    // these numbers.
    if (first < 0 || first + total > int(scenes.size())) {
        out.push_back("build-list.json: levels are scenes " + std::to_string(first) + " to " +
                      std::to_string(first + total - 1) + ", the build list has " +
                      std::to_string(scenes.size()) + " scenes");
        return out;
    }
    // A menu whose number falls in the level range would be taken for a level, so its place in the
    // list is tested as well as its presence.
    for (const char* menu : {"MainMenu", "LevelSelection", "WeaponSelection"}) {
        const int at = world.BuildIndexOf(menu);
        if (at < 0)
            out.push_back(std::string("build-list.json: no scene \"") + menu + "\"");
        else if (at >= first && at < first + total)
            out.push_back(std::string("build-list.json: \"") + menu + "\" sits among the level scenes");
    }
    // A menu absent from the build list was reported just above, so its own check is skipped.
    if (weapons && world.BuildIndexOf("WeaponSelection") >= 0) CheckWeaponButtons(world, *weapons, out);
    if (world.BuildIndexOf("LevelSelection") >= 0) CheckLevelTiles(world, total, out);
    // One load serves both checks. The slider check comes first and clears its trial panel away
    // before the reminder check searches the scene.
    if (world.BuildIndexOf("MainMenu") >= 0 && world.LoadSceneNow("MainMenu")) {
        CheckSensitivitySlider(world, out);
        CheckReminder(world, out);
    }
    // The range test above keeps first + i inside the build list. The scene is checked before the
    // next turn of the loop loads another.
    for (int i = 0; i < total; ++i) {
        const std::string& scene = scenes[first + i];
        if (!world.LoadSceneNow(first + i)) continue;  // already reported by the loading check
        CheckLevelScene(world, scene, weapons, out, warnings);
    }
    return out;
}

}  // namespace app
