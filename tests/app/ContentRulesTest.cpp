// `mission-fps validate`'s content rules on a small content folder: one good level, then one fault
// per row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "app/AppTypes.h"
#include "app/ContentRules.h"
#include "platform/engine/Engine.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The parts of the content folder that a test may spoil. Check writes them out together with files
// that stay the same in every run, such as the build list and the catalogues.
struct Content {
    json level;        // scenes/L0.json
    json levelRecord;  // Data/Levels/L0.json
    // Kept apart from managers because Check writes it into the LevelLoader component; a value put
    // there directly would be overwritten.
    int totalLevels = 1;
    json managers;  // the Managers object of scenes/MainMenu.json
    json shop;      // scenes/WeaponSelection.json
    json tiles;     // scenes/LevelSelection.json
    json settings;  // templates/Settings.json
    json reminder;  // the reminder object of scenes/MainMenu.json
};

// A Button component whose click makes one call on /Screen, the object that carries the selection
// script in both menu scenes. arg is JSON so that the same helper can pass a weapon's path in the
// shop and a level's index on the tiles.
json Button(const std::string& method, const json& arg) {
    return {{"type", "Button"}, {"onClick", {{{"target", "/Screen"}, {"method", method}, {"arg", arg}}}}};
}

// Tests reach into this content by position, so the order of objects, children and components is
// part of the contract. In the level, object 0 is the player, 1 the route, 2 the enemy, 3 the
// mission and 4 the floor; the route's child 1 is the wave. Append new entries at the end, or the
// index paths in the cases will spoil something else.
Content GoodContent() {
    // The heights fit together: the floor's centre at -1.5 plus half its thickness of 1 puts its
    // top at -1, and a capsule 2 m high around the origin reaches down to -1. The player therefore
    // walks with his origin at height 0, level with both waypoints.
    Content c;
    // A floor with its top 1 m under the player's origin (the centre of his 2 m body), the route from
    // his start to one wave 5 m on, and the walk on the mission object.
    c.level = {{"kind", "scene"},
               {"objects",
                {{{"name", "FPS Player"},
                  {"components",
                   {{{"type", "PlayerArsenal"}, {"weaponOrder", {"/FPS Player/W0"}}},
                    {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 2.0}}}},
                  {"children", {{{"name", "W0"}}}}},
                 {{"name", "PlayerWaypoints"},
                  {"components", {{{"type", "WaypointRoute"}}}},
                  {"children",
                   {{{"name", "P0"}, {"position", {0, 0, 0}}},
                    {{"name", "Wave1"},
                     {"position", {5, 0, 0}},
                     {"components", {{{"type", "SpawnTrigger"}, {"npcsToTrigger", {"/Enemy"}}}}}}}}},
                 {{"name", "Enemy"}, {"components", {{{"type", "NpcBrain"}}}}},
                 {{"name", "Mission"}, {"components", {{{"type", "PlayerAutoMovement"}}}}},
                 {{"name", "Floor"},
                  {"position", {0, -1.5, 0}},
                  {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}}}}};
    // The recommended weapon and the headshot reward are both required; the cases remove the first
    // and set the second to 0.
    c.levelRecord = {{"kind", "asset"},
                     {"type", "Level"},
                     {"recommendedWeapon", "Data/Weapons/W0"},
                     {"rewardPerHeadshot", 20}};
    // Component 0 must stay the LevelLoader, since Check sets totalLevels on it, and component 1
    // the Prefs, which a case edits. firstLevelIndex 3 is the place of L0 in the build list
    // counted from 0, after the three menu scenes. The default sensitivity 0.5 lies inside the 0.1
    // to 2.0 of the settings.
    c.managers = {
        {"name", "Managers"},
        {"components",
         {{{"type", "LevelLoader"}, {"firstLevelIndex", 3}}, {{"type", "Prefs"}, {"defaultSensi", 0.5}}}}};
    // The button's place in weaponBtnWindows and the weapon it passes must agree with the
    // catalogue: entry 0 is W0 in both. The Button is component 1, after the Image, and the cases
    // replace or erase it there.
    c.shop = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "Screen"},
           {"components", {{{"type", "WeaponSelection"}, {"weaponBtnWindows", {"/Buttons/W0"}}}}}},
          {{"name", "Buttons"},
           {"children",
            {{{"name", "W0"},
              {"components", {{{"type", "Image"}}, Button("WeaponBtn_OnClick", "Data/Weapons/W0")}}}}}}}}};
    // The three lists run in parallel by level index, so one level needs one entry in each. The
    // tile's button passes that same index, 0.
    c.tiles = {{"kind", "scene"},
               {"objects",
                {{{"name", "Screen"},
                  {"components",
                   {{{"type", "LevelSelection"},
                     {"levelBorderImgs", {"/Tiles/L0"}},
                     {"levelNameTxts", {"/Tiles/L0/Name"}},
                     {"levelLockImgs", {"/Tiles/L0/Lock"}}}}}},
                 {{"name", "Tiles"},
                  {"children",
                   {{{"name", "L0"},
                     {"components", {{{"type", "Image"}}, Button("Level_OnClick", 0)}},
                     {"children",
                      {{{"name", "Name"}, {"components", {{{"type", "Text"}}}}},
                       {{"name", "Lock"}, {"components", {{{"type", "Image"}}}}}}}}}}}}}};
    // The range stands twice, as minSensi and maxSensi on Settings and as the slider's own limits,
    // and the rules demand that the two agree.
    c.settings = {
        {"kind", "template"},
        {"object",
         {{"name", "Settings"},
          {"components",
           {{{"type", "Settings"}, {"aimSensiSlider", "Slider"}, {"minSensi", 0.1}, {"maxSensi", 2.0}}}},
          {"children",
           {{{"name", "Slider"},
             {"components",
              {{{"type", "Slider"}, {"minValue", 0.1}, {"maxValue", 2.0}, {"value", 0.5}}}}}}}}}};
    // A separate object, so that a case can strip its component or its texts without touching the
    // rest of the main menu.
    c.reminder = {
        {"name", "Reminder"},
        {"components",
         {{{"type", "NotificationsManager"},
           {"notifications", {{{"title", "Back to the front"}, {"message", "Your squad is waiting."}}}}}}}};
    return c;
}

// Gives each test a temporary content folder of its own. Check fills it and runs the rules over
// it, and may be called repeatedly within one test.
class ContentRulesTest : public ::testing::Test {
protected:
    // An ofstream does not create missing folders; without these the writes would fail without a
    // word and the rules would see an empty tree.
    void SetUp() override {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "Data/Levels");
        fs::create_directories(root / "Data/Weapons");
        fs::create_directories(root / "templates");
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the rules read it. Opening it truncates, so a later Check replaces the earlier
    // content.
    void Write(const std::string& rel, const json& j) { std::ofstream(root / rel) << j.dump(2); }

    // Writes the whole folder anew, then runs the rules in a fresh World, so nothing loaded for an
    // earlier case can answer for this one. Returns the offences, one line each; warnings go to
    // the caller's list and do not count as offences. Leave the pointer out when they do not
    // matter.
    std::vector<std::string> Check(const Content& c, std::vector<std::string>* warnings = nullptr) {
        // The order matters: L0 is entry 3, which is what firstLevelIndex in the managers refers
        // to.
        Write("build-list.json", {{"scenes", {"MainMenu", "LevelSelection", "WeaponSelection", "L0"}}});
        // A copy, because c is const and the level count still has to be filled in.
        json managers = c.managers;
        managers["components"][0]["totalLevels"] = c.totalLevels;
        Write("scenes/MainMenu.json",
              {{"kind", "scene"},
               {"objects",
                {managers,
                 {{"name", "Menu"},
                  {"components", {{{"type", "MainMenu"}, {"settingsTemplate", "templates/Settings"}}}}},
                 c.reminder}}});
        Write("scenes/LevelSelection.json", c.tiles);
        Write("scenes/WeaponSelection.json", c.shop);
        Write("templates/Settings.json", c.settings);
        Write("scenes/L0.json", c.level);
        Write("Data/Weapons/W0.json", {{"kind", "asset"}, {"type", "Weapon"}});
        // W1 exists as a file but is absent from the catalogue below. The case that binds a button
        // to it thus meets a real weapon and tests the mismatch, not a missing file.
        Write("Data/Weapons/W1.json", {{"kind", "asset"}, {"type", "Weapon"}});
        Write("Data/Weapons/WeaponsInfo.json",
              {{"kind", "asset"}, {"type", "WeaponsInfo"}, {"weapons", {"Data/Weapons/W0"}}});
        Write("Data/Levels/L0.json", c.levelRecord);
        Write("Data/Levels/LevelsInfo.json",
              {{"kind", "asset"}, {"type", "LevelsInfo"}, {"levels", {"Data/Levels/L0"}}});
        engine::World world;
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        app::RegisterAllTypes(world);
        world.SetContentRoot(root.string());
        return app::CheckContentRules(world, warnings);
    }
    // Must be declared before root: members are initialised in order of declaration, and root is
    // taken from tmp.path.
    testsupport::TempDir tmp{"rules"};
    const fs::path root = tmp.path;
};

// Puts one offence on a line for failure messages; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The baseline for the fault cases: since the unspoiled content yields no offence, whatever a case
// reports comes from its own change.
TEST_F(ContentRulesTest, AGoodLevelPasses) {
    const auto offences = Check(GoodContent());
    EXPECT_TRUE(offences.empty()) << Joined(offences);
    Content holding = GoodContent();
    // The path leads to the route, its second child Wave1, and that wave's SpawnTrigger. /Enemy is
    // also in npcsToTrigger, which is what makes holding him legal.
    holding.level["objects"][1]["children"][1]["components"][0]["npcsToHold"] = {"/Enemy"};
    const auto held = Check(holding);
    EXPECT_TRUE(held.empty()) << "a wave may hold its own soldier: " << Joined(held);
}

// Each row spoils one thing in good content and names the file and the part of the message that
// must be reported for it.
TEST_F(ContentRulesTest, EachFaultIsNamedWithItsFile) {
    struct Case {
        const char* name;
        // std::function, since several of the lambdas capture the objects helper below, which a
        // plain function pointer could not hold.
        std::function<void(Content&)> spoil;
        const char* file;
        const char* fragment;
    };
    // The return type json& is needed: with plain auto deduction the helper would return a copy,
    // and the faults would never reach the content.
    auto objects = [](Content& c) -> json& { return c.level["objects"]; };
    const std::vector<Case> cases = {
        {"GunNamedUnlikeItsRecord",
         [&](Content& c) {
             // The path in weaponOrder is changed along with the name so that the gun is still
             // found, which leaves its difference from the record W0 as the fault.
             objects(c)[0]["children"][0]["name"] = "Rifle";
             objects(c)[0]["components"][0]["weaponOrder"] = {"/FPS Player/Rifle"};
         },
         "scenes/L0.json", "gun object 0 is \"Rifle\", the weapon record is \"W0\""},
        {"NoWave", [&](Content& c) { objects(c)[1]["children"][1].erase("components"); }, "scenes/L0.json",
         "no SpawnTrigger among the direct children"},
        {"EmptyWave",
         [&](Content& c) { objects(c)[1]["children"][1]["components"][0]["npcsToTrigger"] = json::array(); },
         "scenes/L0.json", "Wave1 has no NPCs"},
        {"HoldsASoldierOfNoWave",
         [&](Content& c) {
             // The stranger is a real NPC in the scene, so the held path resolves and the fault is
             // that he does not belong to the wave.
             objects(c).push_back({{"name", "Stranger"}, {"components", {{{"type", "NpcBrain"}}}}});
             objects(c)[1]["children"][1]["components"][0]["npcsToHold"] = {"/Stranger"};
         },
         "scenes/L0.json", "Wave1 holds /Stranger, who is not in its npcsToTrigger"},
        {"HoldsNobody",
         [&](Content& c) { objects(c)[1]["children"][1]["components"][0]["npcsToHold"] = {nullptr}; },
         "scenes/L0.json", "Wave1 holds no NPC at entry 0 of npcsToHold"},
        {"WaveOffTheRoute",
         [&](Content& c) { objects(c)[1]["components"][0]["waypoints"] = {"/PlayerWaypoints/P0"}; },
         "scenes/L0.json", "is not on the player's route"},
        {"InactiveNpc", [&](Content& c) { objects(c)[2]["active"] = false; }, "scenes/L0.json",
         "NPC /Enemy is inactive when the level loads"},
        {"FirstWaypointOutOfRange",
         [&](Content& c) {
             // The enemy first needs a route for firstWaypoint to mean something. This one has two
             // waypoints, numbered from 1, so 3 is the first number past the end.
             objects(c)[2]["components"][0]["waypointRoute"] = "/PlayerWaypoints";
             objects(c)[2]["components"][0]["firstWaypoint"] = 3;
         },
         "scenes/L0.json", "firstWaypoint 3 is outside 1 to 2"},
        {"NoRecommendedWeapon", [](Content& c) { c.levelRecord.erase("recommendedWeapon"); },
         "Data/Levels/LevelsInfo.json", "names no recommended weapon"},
        {"NoHeadshotReward", [](Content& c) { c.levelRecord["rewardPerHeadshot"] = 0; },
         "Data/Levels/LevelsInfo.json", "pays no headshot reward"},
        {"LevelCountDisagrees", [](Content& c) { c.totalLevels = 2; }, "Data/Levels/LevelsInfo.json",
         "1 levels, the loader's totalLevels is 2"},
        // The scripted walk: a wave it cannot reach, and a walk that never finishes turning.
        {"WaveWaypointAboveThePlayersReach",
         [&](Content& c) {
             // The player's origin stays at height 0 on this floor, so a waypoint at 1.6 is
             // reported as 1.60 m above it.
             objects(c)[1]["children"][1]["position"] = {5, 1.6, 0};
         },
         "scenes/L0.json",
         "never reaches waypoint /PlayerWaypoints/Wave1: it stands 1.60 m above the player's origin"},
        {"WaveWaypointBelowTheFloor",
         [&](Content& c) {
             // The floor fills -2 to -1, so -1.8 lies inside it, 1.80 m below the player's origin.
             objects(c)[1]["children"][1]["position"] = {5, -1.8, 0};
         },
         "scenes/L0.json", "never reaches waypoint /PlayerWaypoints/Wave1: it stands 1.80 m below"},
        {"AWallAcrossTheLeg",
         [&](Content& c) {
             // The wall is 3 m high around 0.5, so it stands from the floor at -1 up to 2. At x
             // 2.3 to 2.7 it cuts the leg that runs from x 0 to x 5.
             objects(c).push_back({{"name", "Wall"},
                                   {"position", {2.5, 0.5, 0}},
                                   {"components", {{{"type", "BoxCollider"}, {"size", {0.4, 3, 4}}}}}});
         },
         "scenes/L0.json",
         "straight leg from waypoint /PlayerWaypoints/P0 to waypoint /PlayerWaypoints/Wave1 runs into /Wall"},
        {"LowCoverAcrossTheLeg",
         [&](Content& c) {
             // The sandbags reach from -1 to -0.3, below the line between the two waypoints at
             // height 0. A ray along that line would pass over them, so this case needs the check
             // to account for the lower part of the player's body.
             objects(c).push_back({{"name", "Sandbags"},
                                   {"position", {2.5, -0.65, 0}},
                                   {"components", {{{"type", "BoxCollider"}, {"size", {0.4, 0.7, 4}}}}}});
         },
         "scenes/L0.json", "runs into /Sandbags"},
        {"LookSpeedZero", [&](Content& c) { objects(c)[3]["components"][0]["lookSpeed"] = 0; },
         "scenes/L0.json", "PlayerAutoMovement on /Mission: lookSpeed 0.00 is not above 0"},
        // The menus.
        {"WeaponButtonBoundToAnotherWeapon",
         [](Content& c) {
             // Replaces the Button, component 1, and leaves the Image in place, so the button is
             // still there but passes the wrong weapon.
             c.shop["objects"][1]["children"][0]["components"][1] =
                 Button("WeaponBtn_OnClick", "Data/Weapons/W1");
         },
         "scenes/WeaponSelection.json",
         "weapon button 0 (/Buttons/W0) is bound to \"W1\", the catalogue's weapon 0 is \"W0\""},
        {"WeaponButtonUnbound",
         [](Content& c) { c.shop["objects"][1]["children"][0]["components"].erase(1); },
         "scenes/WeaponSelection.json", "weapon button 0 (/Buttons/W0) is not bound to WeaponBtn_OnClick"},
        {"WeaponButtonMissing",
         [](Content& c) { c.shop["objects"][0]["components"][0]["weaponBtnWindows"] = json::array(); },
         "scenes/WeaponSelection.json", "weapon button 0 is missing"},
        {"TileOpensAnotherLevel",
         [](Content& c) {
             // The tile stays in slot 0 of the lists while its button passes 1, so place and
             // argument disagree.
             c.tiles["objects"][1]["children"][0]["components"][1] = Button("Level_OnClick", 1);
         },
         "scenes/LevelSelection.json", "the tile of level 0 (/Tiles/L0) opens level 1"},
        {"ASecondTileForALevel",
         [](Content& c) {
             // The extra button is not in levelBorderImgs. It opens a level that exists, so what
             // is wrong is that no level claims it as its tile.
             c.tiles["objects"][1]["children"].push_back(
                 {{"name", "L0again"}, {"components", {{{"type", "Image"}}, Button("Level_OnClick", 0)}}});
         },
         "scenes/LevelSelection.json", "the button /Tiles/L0again opens a level but is no level's tile"},
        {"NoLockForALevel",
         [](Content& c) { c.tiles["objects"][0]["components"][0]["levelLockImgs"] = json::array(); },
         "scenes/LevelSelection.json", "levelLockImgs has 0 entries for 1 levels"},
        {"SliderRangeUnlikeTheSettings",
         [](Content& c) { c.settings["object"]["children"][0]["components"][0]["maxValue"] = 1.0; },
         "templates/Settings.json",
         "the slider's own range 0.10 to 1.00 differs from minSensi 0.10 to maxSensi 2.00"},
        {"EmptySensitivityRange", [](Content& c) { c.settings["object"]["components"][0]["minSensi"] = 2.0; },
         "templates/Settings.json", "the sensitivity range minSensi 2.00 to maxSensi 2.00 is empty"},
        {"NoReminder", [](Content& c) { c.reminder["components"] = json::array(); }, "scenes/MainMenu.json",
         "no NotificationsManager: the daily reminder is never scheduled"},
        {"AReminderWithoutTexts",
         [](Content& c) { c.reminder["components"][0]["notifications"] = json::array(); },
         "scenes/MainMenu.json", "NotificationsManager on /Reminder has no texts"},
        {"AReminderTextWithoutMessage",
         [](Content& c) { c.reminder["components"][0]["notifications"][0].erase("message"); },
         "scenes/MainMenu.json", "NotificationsManager on /Reminder: text 0 has no message"},
        {"DefaultSensitivityOutsideTheRange",
         [](Content& c) { c.managers["components"][1]["defaultSensi"] = 5.0; }, "templates/Settings.json",
         "the default sensitivity 5.00 (Prefs defaultSensi) lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, since the spoilers change it in place and faults would
        // otherwise pile up.
        Content content = GoodContent();
        c.spoil(content);
        const auto offences = Check(content);
        bool found = false;
        // rfind with position 0 tests whether the line starts with the file name, and the fragment
        // may stand anywhere in it. Other offences are tolerated, because one change can break
        // more than one rule.
        for (const auto& line : offences)
            found = found || (line.rfind(c.file, 0) == 0 && line.find(c.fragment) != std::string::npos);
        EXPECT_TRUE(found) << Joined(offences);
    }
}

// A wave soldier that may not show up is allowed (its wave still clears) but warned about.
TEST_F(ContentRulesTest, ASpawnChanceBelowOneOnAWaveSoldierIsAWarning) {
    Content content = GoodContent();
    // Replaces the enemy's whole component list, so he is now an AI in place of an NpcBrain. The
    // wave still refers to him by his path, which does not change.
    content.level["objects"][2]["components"] = {{{"type", "AI"}, {"randomSpawnChance", 0.5}}};
    std::vector<std::string> warnings;
    const auto offences = Check(content, &warnings);
    EXPECT_TRUE(offences.empty()) << Joined(offences);
    // Asserted before warnings[0] is read, and exactly one is expected because the wave has a
    // single soldier.
    ASSERT_EQ(warnings.size(), 1u) << Joined(warnings);
    EXPECT_EQ(warnings[0],
              "scenes/L0.json: NPC /Enemy of the wave PlayerWaypoints/Wave1 has randomSpawnChance 0.50: the "
              "wave may show "
              "fewer soldiers than it lists, or none");

    // At 1.0 he is sure to appear. He is still an AI, which shows that the warning came from the
    // chance and not from the component type.
    content.level["objects"][2]["components"][0]["randomSpawnChance"] = 1.0;
    // Emptied first so that the warning of the first run cannot be mistaken for one from the
    // second.
    warnings.clear();
    EXPECT_TRUE(Check(content, &warnings).empty());
    EXPECT_TRUE(warnings.empty()) << Joined(warnings);
}

}  // namespace
