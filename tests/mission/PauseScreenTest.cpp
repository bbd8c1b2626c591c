// The pause overlay: made hidden by the HUD, shown by the pause button with game time frozen,
// resumed or left through its buttons.
#include <sstream>

#include "ScreensTestSupport.h"
#include "platform/kit/InputLocks.h"

namespace screens_test {
namespace {

// Drives the pause overlay through taps on object paths in a loaded level, then checks its active
// flag, the time scale, the click sounds and the running scene. The base set-up must come first
// because it creates the world, and the level load must precede reading the overlay, which is
// reached through the HUD. The overlay pointer is borrowed from the loaded scene, so a test that
// loads the level again has to fetch it again.
class PauseScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        LoadHudLevel();
        overlay = hud->pauseScreen.Get();
        ASSERT_NE(overlay, nullptr);
    }
    engine::GameObject* overlay = nullptr;
};

TEST_F(PauseScreenTest, TheHudMakesTheOverlayHiddenAtStart) {
    EXPECT_EQ(overlay->Name(), "PauseOverlay");
    EXPECT_EQ(overlay->transform().Parent(), nullptr) << "a root of the level scene, not under the HUD";
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_EQ(hud->pauseScreenHandler.Get(), overlay->GetComponent<mission::PauseScreen>());
    EXPECT_EQ(RootsNamed("PauseOverlay"), 1);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(PauseScreenTest, PauseFreezesGameTimeAndResumeRestoresIt) {
    Tap("/GameUI/PauseBtn");
    EXPECT_EQ(world->time.TimeScale(), 0.0f);
    EXPECT_TRUE(overlay->ActiveSelf());
    EXPECT_EQ(Clicks(), 1);
    const float frozen = world->time.Now();
    world->RunSeconds(1.0);
    // Exact equality is meant: at scale 0 a second of frames must add nothing to game time.
    EXPECT_EQ(world->time.Now(), frozen);

    Tap("/PauseOverlay/Panel/ResumeBtn");
    EXPECT_EQ(world->time.TimeScale(), 1.0f);
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_EQ(Clicks(), 2);
    world->RunSeconds(0.5);
    EXPECT_GT(world->time.Now(), frozen);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(PauseScreenTest, ResumingOverAnOpenMessageRunsTheGameWithTheMessageStillUp) {
    // The first-mission message freezes the game and waits for its button; it is modal but for the
    // pause button, which it lets through.
    world->time.SetTimeScale(0.0f);
    engine::GameObject* message = Spawn("templates/Popup");
    ASSERT_NE(message, nullptr);
    message->GetComponent<menus::PopupHandler>()->LetTapsThrough(*world->Find("/GameUI/PauseBtn"));
    Tap("/GameUI/PauseBtn");
    ASSERT_TRUE(overlay->ActiveSelf());
    Tap("/PauseOverlay/Panel/ResumeBtn");  // the overlay lies above the message and takes the tap
    // The scale was already 0 before the pause, so 1 here shows that resuming sets normal speed
    // and does not put back the earlier value.
    EXPECT_EQ(world->time.TimeScale(), 1.0f);
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_EQ(RootsNamed("Popup"), 1);
}

TEST_F(PauseScreenTest, RestartAndHomeLeaveWithGameTimeStillFrozen) {
    struct Case {
        const char* button;
        const char* scene;
        int sceneNumber;
    };
    for (const Case c : {Case{"RestartBtn", "L0", kLevel0Scene}, Case{"HomeBtn", "MainMenu", 0}}) {
        SCOPED_TRACE(c.button);
        LoadHudLevel();
        overlay = hud->pauseScreen.Get();
        // The count covers every click since the world was made, so each case measures from its
        // own baseline: one for pause, one for the button.
        const int clicks = Clicks();
        Tap("/GameUI/PauseBtn");
        Tap(std::string("/PauseOverlay/Panel/") + c.button);
        EXPECT_EQ(SceneName(), c.scene);
        EXPECT_EQ(world->ActiveSceneIndex(), c.sceneNumber);
        // The level built by LoadHudLevel is also L0 with number 3, so only this root, present
        // just in the scene file, proves that restart loaded anew.
        EXPECT_EQ(RootsNamed(std::string(c.scene) + "Root"), 1) << "the scene came from its file";
        EXPECT_EQ(world->time.TimeScale(), 0.0f) << "the next scene sets it back";
        EXPECT_EQ(Clicks() - clicks, 2);
    }
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(PauseScreenTest, TheOverlayListsEveryActionWithItsKeysAndPadControlLineByLine) {
    Tap("/GameUI/PauseBtn");
    // A blank line inside the text stays as an empty entry, keeping row i of the three columns on
    // the same action.
    const auto lines = [this](const std::string& path) {
        std::vector<std::string> out;
        std::string text = TextAt("/PauseOverlay/ControlsPanel/" + path), line;
        for (std::istringstream in(text); std::getline(in, line);) out.push_back(line);
        return out;
    };
    const std::vector<std::string> actions = lines("Actions"), keys = lines("Keys"), pad = lines("Pad");
    const auto bindings = kit::Bindings();
    // The sizes are asserted first because the loop indexes all three columns by binding.
    ASSERT_EQ(actions.size(), bindings.size());
    ASSERT_EQ(keys.size(), bindings.size());
    ASSERT_EQ(pad.size(), bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(actions[i], bindings[i].action);
        EXPECT_EQ(keys[i], bindings[i].keys) << actions[i];
        EXPECT_EQ(pad[i], bindings[i].pad) << actions[i];
    }
    EXPECT_EQ(actions.front(), "FIRE");
    // Index 4 is the fifth row, so reordering the bindings can fail this check even while the
    // columns agree.
    EXPECT_EQ(keys[4], "E") << "use, the same orders as the USE button";
}

}  // namespace
}  // namespace screens_test
