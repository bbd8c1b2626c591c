// The back key in a mission, with the shipped HUD, pause overlay, result screens and popup: it
// pauses, resumes, closes the popup on top, and leaves a result screen for the main menu.
#include "ScreensTestSupport.h"
#include "mission/LevelFailScreen.h"

namespace screens_test {
namespace {

class BackKeyTest : public ScreensTest {
protected:
    /// One press of Escape (the window's back key) and the frame that reads it; let go in the next.
    void Back() {
        world->input.Press(engine::Key::Escape);
        world->Step();
        world->input.Release(engine::Key::Escape);
        world->Step();
    }
    bool Paused() const { return world->time.TimeScale() == 0.0f; }
    bool OverlayShown() const { return hud->pauseScreen && hud->pauseScreen->ActiveSelf(); }
    bool PopupUp() const {
        const engine::GameObject* go = world->Find("Popup");
        return go && !go->IsPendingDestroy();
    }
};

TEST_F(BackKeyTest, PausesTheMissionAndResumesIt) {
    LoadHudLevel();
    world->Step();
    ASSERT_FALSE(Paused());
    Back();
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(OverlayShown()) << "one press acts once";
    Back();
    EXPECT_FALSE(Paused()) << "the overlay on top answers, not the HUD beneath pausing again";
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Clicks(), 2) << "as the buttons do, with their click";
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(BackKeyTest, ClosesThePopupOnTopOfAResultScreenThenLeavesForTheMainMenu) {
    LoadHudLevel();
    hud->EnableUI(false);  // the end sequence hides the HUD
    world->time.SetTimeScale(0.0f);
    ASSERT_NE(Spawn("templates/LevelFailScreen"), nullptr);
    Tap("/LevelFailScreen/Panel/SkipBtn");  // no video yet: a popup says so
    ASSERT_TRUE(PopupUp());
    Back();
    EXPECT_FALSE(PopupUp());
    EXPECT_EQ(SceneName(), "L0") << "only the popup went";
    Back();
    EXPECT_EQ(SceneName(), "MainMenu");

    LoadHudLevel();
    hud->EnableUI(false);
    ASSERT_NE(Spawn("templates/LevelClearScreen"), nullptr);
    Back();
    EXPECT_EQ(SceneName(), "MainMenu");
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

}  // namespace
}  // namespace screens_test
