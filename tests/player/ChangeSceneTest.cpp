// The scene switcher: number keys held load the first ten scenes of the build list, every frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Engine.h"
#include "player/ChangeScene.h"
#include "player/PlayerTypes.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace {

using engine::Key;

// Each test gets its own world and content folder, so scene numbers, held keys and logged errors
// never carry over from one test to the next.
class ChangeSceneTest : public ::testing::Test {
protected:
    ChangeSceneTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        player::RegisterTypes(world);
    }

    /// A content folder whose build list holds `count` scenes "S0".."S<count-1>", scene i holding one
    /// object "Marker<i>"; then scene 0 is loaded and a switcher that survives scene changes is added.
    void Boot(int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            const std::string name = "S" + std::to_string(i);
            list.push_back(name);
            content.Write(
                "scenes/" + name + ".json",
                nlohmann::json{{"kind", "scene"}, {"objects", {{{"name", "Marker" + std::to_string(i)}}}}}
                    .dump());
        }
        // Position in this list is the scene number, so scene i is the one holding "Marker<i>".
        content.Write("build-list.json", nlohmann::json{{"scenes", list}}.dump());
        world.SetContentRoot(content.path.string());
        ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow(0)));
        // Created after scene 0 is loaded and then exempted from removal. Otherwise the first key
        // press would take the switcher away with the old scene, and no later key would do
        // anything.
        engine::GameObject* keeper = world.CreateGameObject("Switcher");
        keeper->AddComponent<player::ChangeScene>();
        world.DontDestroyOnLoad(keeper);
    }
    /// Holds `keys` for one frame and lets go; the scene number running afterwards.
    int Hold(std::initializer_list<Key> keys) {
        // The second frame runs with the keys up, so the next call starts from a clean keyboard.
        for (Key k : keys) world.input.Press(k);
        world.Step();
        for (Key k : keys) world.input.Release(k);
        world.Step();
        return world.ActiveSceneIndex();
    }

    engine::World world;
    testsupport::TempDir content{"changescene"};
};

TEST_F(ChangeSceneTest, EachNumberKeyLoadsItsScene) {
    Boot(11);
    const Key keys[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5,
                        Key::Num6, Key::Num7, Key::Num8, Key::Num9, Key::Num0};
    // Counting down makes every press a real change: scene 0 is already running, so a first press
    // of 1 would pass even if nothing were loaded. The loop ends on scene 0, which the letter key
    // must then leave running.
    for (int i = 9; i >= 0; --i) EXPECT_EQ(Hold({keys[i]}), i) << "key row position " << i;
    EXPECT_EQ(Hold({Key::A}), 0) << "other keys do nothing";
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(ChangeSceneTest, AHeldKeyLoadsItsSceneAgainEveryFrame) {
    Boot(3);
    world.input.Press(Key::Num2);
    world.Step();
    ASSERT_EQ(world.ActiveSceneIndex(), 1);
    for (int frame = 0; frame < 3; ++frame) {
        // The scene number stays 1 throughout, so it cannot show a reload. A reference to the old
        // marker can: it turns empty when its object is destroyed, even though the new scene holds
        // another "Marker1".
        engine::Ref<engine::GameObject> marker = world.Find("Marker1");
        ASSERT_TRUE(marker);
        world.Step();
        EXPECT_FALSE(marker) << "the scene was loaded afresh";
    }
    world.input.Release(Key::Num2);
    world.Step();
    engine::Ref<engine::GameObject> marker = world.Find("Marker1");
    world.RunFrames(3);
    EXPECT_TRUE(marker) << "released: the scene stays";
}

TEST_F(ChangeSceneTest, OfTwoKeysHeldTheLaterInTheRowWins) {
    Boot(10);
    // The higher key is pressed first here and last in the next line, so the order of pressing
    // does not decide. Key 5 stands at position 4 in the row.
    EXPECT_EQ(Hold({Key::Num5, Key::Num2}), 4);
    EXPECT_EQ(Hold({Key::Num1, Key::Num9}), 8);
    EXPECT_EQ(Hold({Key::Num0, Key::Num9}), 9) << "0 is tested after 9";
}

TEST_F(ChangeSceneTest, ASceneBeyondTheBuildListIsRefusedAndTheSceneStays) {
    Boot(3);
    EXPECT_EQ(Hold({Key::Num3}), 2);
    // Key 7 asks for scene 6, but three scenes give only numbers 0 to 2, so scene 2 from the line
    // before stays.
    EXPECT_EQ(Hold({Key::Num7}), 2);
    EXPECT_TRUE(world.log.Contains("no scene number 6 in the build list (3 scenes)", true));
    EXPECT_TRUE(world.Find("Marker2"));
}

}  // namespace
