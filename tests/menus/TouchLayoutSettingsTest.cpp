// The touch layout panel of the settings: opened from the settings panel, each change stored as made
// and read back after a restart, the preview following at once; done and the back key close it.
#include "MenuTestSupport.h"
#include "menus/Settings.h"
#include "menus/TouchLayoutSettings.h"
#include "state/Prefs.h"

namespace {

// Reaches the panel the way a player does, through the main menu and the settings panel. The
// pointer kept here belongs to the current world, so after MakeWorld it must not be used until
// Open has run again.
class TouchLayoutSettingsTest : public menus_test::MenuTest {
protected:
    void Open() {
        Load("MainMenu");
        Click("/Canvas/SettingsBtn");
        Click("/SettingsPanel/Panel/TouchLayoutBtn");
        panel = world->FindObjectOfType<menus::TouchLayoutSettings>();
        ASSERT_NE(panel, nullptr);
    }
    // Looked up afresh at each call, so the checks read the preview as it stands after the latest
    // change.
    ui::RectTransform& PreviewFire() {
        return *panel->preview->transform().Find("FireBtn")->gameObject().GetComponent<ui::RectTransform>();
    }
    menus::TouchLayoutSettings* panel = nullptr;
};

TEST_F(TouchLayoutSettingsTest, EachChangeIsStoredShownAndReadBackAfterARestart) {
    Open();
    EXPECT_EQ(panel->sizeText->text, "100%");
    EXPECT_EQ(panel->opacityText->text, "55%");
    EXPECT_EQ(panel->handText->text, "LEFT-HANDED: OFF");
    // A copy, not a reference: it keeps the size at 100% as the base for the factor checked below.
    const math::Vector2 size = PreviewFire().sizeDelta;
    EXPECT_EQ(PreviewFire().anchorMin.x, 1.0f);

    panel->sizeSlider->SetValue(140.0f);  // a tap on the slider: stored at once
    panel->opacitySlider->SetValue(90.0f);
    Click("/TouchLayoutPanel/Panel/HandBtn");
    // The default of -1 differs from each expected value, so a key that was not written fails the
    // check.
    EXPECT_EQ(Store().GetInt("TouchButtonSize", -1), 140);
    EXPECT_EQ(Store().GetInt("TouchButtonOpacity", -1), 90);
    EXPECT_EQ(Store().GetInt("TouchLeftHanded", -1), 1);
    EXPECT_EQ(panel->sizeText->text, "140%");
    EXPECT_EQ(panel->handText->text, "LEFT-HANDED: ON");
    // 140% of the standard size is a factor of 1.4 on both axes. Mirroring moves the anchor from
    // the right edge (x = 1) to the left (x = 0).
    EXPECT_EQ(PreviewFire().sizeDelta, size * 1.4f) << "the preview follows";
    EXPECT_EQ(PreviewFire().anchorMin.x, 0.0f) << "and mirrors";
    EXPECT_FLOAT_EQ(PreviewFire().GetComponent<ui::Image>()->color.a, 0.9f);

    // A new world keeps nothing of the old panel, so the values shown from here on must come from
    // the store.
    MakeWorld();
    Open();
    EXPECT_EQ(panel->sizeText->text, "140%");
    EXPECT_EQ(panel->opacityText->text, "90%");
    EXPECT_EQ(panel->handText->text, "LEFT-HANDED: ON");
    EXPECT_FLOAT_EQ(panel->sizeSlider->Value(), 140.0f);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(TouchLayoutSettingsTest, DoneAndTheBackKeyCloseOnlyThisPanel) {
    // Each round opens the panel itself and ends with a new world, so the second round does not
    // start with the settings left open by the first.
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "done");
        Open();
        if (byBackKey) {
            dev->Recorder()->PressBack();
            world->Step();
        } else {
            Click("/TouchLayoutPanel/Panel/DoneBtn");
        }
        world->Step();
        EXPECT_EQ(world->FindObjectOfType<menus::TouchLayoutSettings>(), nullptr);
        EXPECT_NE(world->FindObjectOfType<menus::Settings>(), nullptr) << "the settings stay open";
        MakeWorld();
    }
}

}  // namespace
