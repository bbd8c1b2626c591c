// Immediate-mode labels: drawn from OnGUI, kept for exactly one frame.
#include <cmath>

#include "UiTestSupport.h"

namespace uitest {
namespace {

/// Draws a frame-counter label in the top-left corner, sized from the screen height like the
/// frame-rate overlay.
class Overlay : public engine::Component {
public:
    int screenHeight = 1080;
    // Holds what the latest Label call returned, so a test can tell that a label issued inside
    // OnGUI was accepted.
    bool drew = false;

protected:
    void OnGUI() override {
        // Integer arithmetic, with the multiplication first: 1080 * 2 / 100 is 2160 / 100 = 21.
        // Dividing first would give 0.
        const int h = screenHeight * 2 / 100;
        ui::GuiStyle style;
        style.alignment = ui::TextAnchor::UpperLeft;
        style.fontSize = h;
        style.color = {0.0f, 0.0f, 0.5f, 1.0f};
        drew = ui::Gui::Label({0, 0, 1920, float(h)}, "frame " + std::to_string(world().time.FrameCount()),
                              style);
    }
};

class GuiTest : public UiTest {};

TEST_F(GuiTest, LabelsOfTheLatestFrameOnly) {
    ui::Gui& gui = ui::Gui::Of(world);
    auto* overlay = world.CreateGameObject("Overlay")->AddComponent<Overlay>();
    world.Step();
    ASSERT_EQ(gui.Labels().size(), 1u);
    const ui::GuiLabel& label = gui.Labels()[0];
    // Holds because the frame count that OnGUI reads during the Step is still current after it
    // returns.
    EXPECT_EQ(label.text, "frame " + std::to_string(world.time.FrameCount()));
    ExpectRect(label.rect, 0, 0, 1920, 21);
    EXPECT_EQ(label.style.fontSize, 21);
    EXPECT_EQ(label.style.alignment, ui::TextAnchor::UpperLeft);
    EXPECT_TRUE(overlay->drew);

    world.Step();
    ASSERT_EQ(gui.Labels().size(), 1u);  // replaced, not added to
    EXPECT_EQ(gui.Labels()[0].text, "frame " + std::to_string(world.time.FrameCount()));

    // With the component off no new label is issued, and the one from the previous frame must
    // vanish as well.
    overlay->SetEnabled(false);
    world.Step();
    EXPECT_TRUE(gui.Labels().empty());
}

TEST_F(GuiTest, LabelsOutsideTheDrawPassOrWithBadRectanglesAreNotDrawn) {
    // No Step is running here, so there is no draw pass for the static call to add to.
    EXPECT_FALSE(ui::Gui::Label({0, 0, 10, 10}, "stray", {}));
    ui::Gui& gui = ui::Gui::Of(world);
    EXPECT_TRUE(gui.Labels().empty());
    EXPECT_FALSE(gui.AddLabel({0, std::nanf(""), 10, 10}, "broken", {}));
    EXPECT_TRUE(world.log.Contains("label rectangle is not finite", true));
    // The refused label above takes no slot, so exactly kMaxLabelsPerFrame fit. No Step comes
    // between, which would start a new frame's list.
    for (std::size_t i = 0; i < ui::Gui::kMaxLabelsPerFrame; ++i)
        ASSERT_TRUE(gui.AddLabel({0, 0, 1, 1}, "x", {}));
    EXPECT_FALSE(gui.AddLabel({0, 0, 1, 1}, "one too many", {}));
    EXPECT_TRUE(world.log.Contains("labels in one frame", true));
}

}  // namespace
}  // namespace uitest
