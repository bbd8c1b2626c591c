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

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Content {
    json level;        // scenes/L0.json
    json levelRecord;  // Data/Levels/L0.json
    int totalLevels = 1;
};

Content GoodContent() {
    Content c;
    c.level = {{"kind", "scene"},
               {"objects",
                {{{"name", "FPS Player"},
                  {"components", {{{"type", "PlayerArsenal"}, {"weaponOrder", {"/FPS Player/W0"}}}}},
                  {"children", {{{"name", "W0"}}}}},
                 {{"name", "PlayerWaypoints"},
                  {"components", {{{"type", "WaypointRoute"}}}},
                  {"children",
                   {{{"name", "P0"}, {"position", {0, 0, 0}}},
                    {{"name", "Wave1"},
                     {"position", {5, 0, 0}},
                     {"components", {{{"type", "SpawnTrigger"}, {"npcsToTrigger", {"/Enemy"}}}}}}}}},
                 {{"name", "Enemy"}, {"components", {{{"type", "NpcBrain"}}}}}}}};
    c.levelRecord = {{"kind", "asset"}, {"type", "Level"}, {"recommendedWeapon", "Data/Weapons/W0"}, {"rewardPerHeadshot", 20}};
    return c;
}

class ContentRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("mfps-rules-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "Data/Levels");
        fs::create_directories(root / "Data/Weapons");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& rel, const json& j) { std::ofstream(root / rel) << j.dump(2); }

    std::vector<std::string> Check(const Content& c) {
        Write("build-list.json", {{"scenes", {"MainMenu", "LevelSelection", "WeaponSelection", "L0"}}});
        const json menu = {{"kind", "scene"},
                           {"objects",
                            {{{"name", "Managers"},
                              {"components",
                               {{{"type", "LevelLoader"}, {"totalLevels", c.totalLevels}, {"firstLevelIndex", 3}}}}}}}};
        Write("scenes/MainMenu.json", menu);
        Write("scenes/LevelSelection.json", {{"kind", "scene"}, {"objects", json::array()}});
        Write("scenes/WeaponSelection.json", {{"kind", "scene"}, {"objects", json::array()}});
        Write("scenes/L0.json", c.level);
        Write("Data/Weapons/W0.json", {{"kind", "asset"}, {"type", "Weapon"}});
        Write("Data/Weapons/WeaponsInfo.json", {{"kind", "asset"}, {"type", "WeaponsInfo"}, {"weapons", {"Data/Weapons/W0"}}});
        Write("Data/Levels/L0.json", c.levelRecord);
        Write("Data/Levels/LevelsInfo.json", {{"kind", "asset"}, {"type", "LevelsInfo"}, {"levels", {"Data/Levels/L0"}}});
        engine::World world;
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        app::RegisterAllTypes(world);
        world.SetContentRoot(root.string());
        return app::CheckContentRules(world);
    }
    fs::path root;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST_F(ContentRulesTest, AGoodLevelPasses) {
    const auto offences = Check(GoodContent());
    EXPECT_TRUE(offences.empty()) << Joined(offences);
}

TEST_F(ContentRulesTest, EachFaultIsNamedWithItsFile) {
    struct Case {
        const char* name;
        std::function<void(Content&)> spoil;
        const char* file;
        const char* fragment;
    };
    auto objects = [](Content& c) -> json& { return c.level["objects"]; };
    const std::vector<Case> cases = {
        {"GunNamedUnlikeItsRecord",
         [&](Content& c) {
             objects(c)[0]["children"][0]["name"] = "Rifle";
             objects(c)[0]["components"][0]["weaponOrder"] = {"/FPS Player/Rifle"};
         },
         "scenes/L0.json", "gun object 0 is \"Rifle\", the weapon record is \"W0\""},
        {"NoWave", [&](Content& c) { objects(c)[1]["children"][1].erase("components"); }, "scenes/L0.json",
         "no SpawnTrigger among the direct children"},
        {"EmptyWave", [&](Content& c) { objects(c)[1]["children"][1]["components"][0]["npcsToTrigger"] = json::array(); },
         "scenes/L0.json", "Wave1 has no NPCs"},
        {"WaveOffTheRoute", [&](Content& c) { objects(c)[1]["components"][0]["waypoints"] = {"/PlayerWaypoints/P0"}; },
         "scenes/L0.json", "is not on the player's route"},
        {"InactiveNpc", [&](Content& c) { objects(c)[2]["active"] = false; }, "scenes/L0.json",
         "NPC /Enemy is inactive when the level loads"},
        {"FirstWaypointOutOfRange",
         [&](Content& c) {
             objects(c)[2]["components"][0]["waypointRoute"] = "/PlayerWaypoints";
             objects(c)[2]["components"][0]["firstWaypoint"] = 3;
         },
         "scenes/L0.json", "firstWaypoint 3 is outside 1 to 2"},
        {"NoRecommendedWeapon", [](Content& c) { c.levelRecord.erase("recommendedWeapon"); }, "Data/Levels/LevelsInfo.json",
         "names no recommended weapon"},
        {"NoHeadshotReward", [](Content& c) { c.levelRecord["rewardPerHeadshot"] = 0; }, "Data/Levels/LevelsInfo.json",
         "pays no headshot reward"},
        {"LevelCountDisagrees", [](Content& c) { c.totalLevels = 2; }, "Data/Levels/LevelsInfo.json",
         "1 levels, the loader's totalLevels is 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Content content = GoodContent();
        c.spoil(content);
        const auto offences = Check(content);
        bool found = false;
        for (const auto& line : offences)
            found = found || (line.rfind(c.file, 0) == 0 && line.find(c.fragment) != std::string::npos);
        EXPECT_TRUE(found) << Joined(offences);
    }
}

}  // namespace
