// The back key on the menu screens, with the shipped scenes: a screen goes to the one before it, an
// open panel closes before its menu answers, and the main menu asks whether to leave.
#include "MenuTestSupport.h"
#include "menus/MainMenu.h"
#include "menus/Settings.h"

namespace {

class BackKeyTest : public menus_test::MenuTest {
protected:
    /// The phone's back key once, and the frame that reads it (a scene change lands in it).
    void Back() {
        dev->Recorder()->PressBack();
        world->Step();
    }
};

TEST_F(BackKeyTest, EachScreenGoesBackToTheOneBeforeIt) {
    Load("WeaponSelection");
    Back();
    EXPECT_EQ(SceneName(), "LevelSelection");
    world->Step();
    Back();
    EXPECT_EQ(SceneName(), "MainMenu");
    world->Step();
    Back();
    EXPECT_EQ(SceneName(), "MainMenu") << "the first screen asks instead of leaving";
    EXPECT_TRUE(world->FindObjectOfType<menus::MainMenu>()->exitPopupHandler->IsVisible());
    EXPECT_EQ(dev->Recorder()->QuitRequests(), 0);
}

TEST_F(BackKeyTest, AnOpenSettingsPanelClosesFirst) {
    Load("MainMenu");
    Click("/Canvas/SettingsBtn");
    ASSERT_NE(world->FindObjectOfType<menus::Settings>(), nullptr);
    const int clicks = Clicks();
    Back();
    world->Step();  // the panel goes at the end of the frame
    EXPECT_EQ(world->FindObjectOfType<menus::Settings>(), nullptr);
    EXPECT_EQ(Clicks(), clicks + 1) << "as its done button, with the click";
    const menus::MainMenu* menu = world->FindObjectOfType<menus::MainMenu>();
    EXPECT_FALSE(menu->exitPopupHandler->IsVisible()) << "the menu beneath heard nothing";
    Back();
    EXPECT_TRUE(menu->exitPopupHandler->IsVisible());
}

}  // namespace
