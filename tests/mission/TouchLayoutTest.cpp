// The touch buttons take the stored layout: size, opacity and the left-handed mirror, at the start
// of a level and whenever the setting changes; a tap lands where the button is drawn.
#include "ScreensTestSupport.h"
#include "mission/Controls.h"

namespace screens_test {
namespace {

class TouchLayoutTest : public ScreensTest {
protected:
    void Load() {
        LoadLevel(json::array({{{"template", "templates/TouchControls"}}}));
        controls = world->Find("Controls")->GetComponent<mission::Controls>();
        fire = world->Find("/Controls/FireBtn")->GetComponent<ui::RectTransform>();
    }
    state::Prefs& P() { return *state::Prefs::Instance(); }
    mission::Controls* controls = nullptr;
    ui::RectTransform* fire = nullptr;
};

TEST_F(TouchLayoutTest, TheDefaultIsTheTemplatesLayout) {
    Load();
    EXPECT_EQ(fire->anchorMin, math::Vector2(1, 0));
    EXPECT_EQ(fire->anchoredPosition, math::Vector2(-90, 90));
    EXPECT_EQ(fire->sizeDelta, math::Vector2(260, 260));
    EXPECT_FLOAT_EQ(fire->GetComponent<ui::Image>()->color.a, 0.55f);
    EXPECT_EQ(TextAt("/Controls/FireBtn/Label"), "FIRE");
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(TouchLayoutTest, StoredSizeOpacityAndLeftHandAreAppliedAndFollowedWhileRunning) {
    // Stored before the level, as the settings panel of the menu leaves them.
    settings::SettingsStore& store = world->GetService<settings::SettingsService>()->Store();
    store.SetInt("TouchButtonSize", 150);
    store.SetInt("TouchButtonOpacity", 80);
    store.SetInt("TouchLeftHanded", 1);
    Load();
    EXPECT_EQ(fire->anchorMin, math::Vector2(0, 0)) << "mirrored to the left edge";
    EXPECT_EQ(fire->pivot, math::Vector2(0, 0));
    EXPECT_EQ(fire->anchoredPosition, math::Vector2(135, 135));
    EXPECT_EQ(fire->sizeDelta, math::Vector2(390, 390));
    EXPECT_FLOAT_EQ(fire->GetComponent<ui::Image>()->color.a, 0.8f);
    EXPECT_EQ(world->Find("/Controls/FireBtn/Label")->GetComponent<ui::Text>()->fontSize, 78);
    // Where it is drawn is where a tap finds it: the lower-left corner of a 1920 x 1080 screen.
    const engine::GameObject* hit = Es().HitTest({300.0f, 300.0f});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Name(), "FireBtn");
    EXPECT_EQ(Es().HitTest({1620.0f, 300.0f}), nullptr) << "nothing left at the right edge";

    // Changed during the mission (the settings from the pause screen): the next frame follows.
    P().SetIsTouchLeftHanded(false);
    P().SetTouchButtonSize(100);
    world->Step();
    EXPECT_EQ(fire->anchorMin, math::Vector2(1, 0));
    EXPECT_EQ(fire->anchoredPosition, math::Vector2(-90, 90));
    EXPECT_EQ(fire->sizeDelta, math::Vector2(260, 260));
    EXPECT_EQ(controls->Layout().opacityPercent, 80);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

}  // namespace
}  // namespace screens_test
