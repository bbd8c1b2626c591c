// The frame-time overlay: its label's place, size and colour on the screen, and the moving average.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"
#include "player/FPSDisplay.h"
#include "player/PlayerTypes.h"
#include "support/ResultCheck.h"

namespace {

using player::FPSDisplay;

class FPSDisplayTest : public ::testing::Test {
protected:
    FPSDisplayTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        player::RegisterTypes(world);
    }
    FPSDisplay* Make() { return world.CreateGameObject("Debug")->AddComponent<FPSDisplay>(); }
    // Holds the labels of the latest frame only, so read it again after each step.
    const std::vector<ui::GuiLabel>& Labels() { return ui::Gui::Of(world).Labels(); }

    engine::World world;
};

TEST_F(FPSDisplayTest, TheLabelSpansTheTopOfTheScreenTwoPercentHigh) {
    Make();
    struct Case {
        int width, height, labelHeight;
    };
    // The label height is two hundredths of the screen height, rounded down: 1080 gives 21.6 and
    // so 21, 720 gives 14.4 and so 14, and 49 gives 0.98 and so 0. The portrait case shows that
    // the width plays no part.
    for (const Case c : {Case{1920, 1080, 21}, Case{1280, 720, 14}, Case{1080, 2400, 48}, Case{800, 49, 0}}) {
        ASSERT_TRUE(ui::EventSystem::Of(world).SetScreenSize(c.width, c.height));
        world.Step();
        ASSERT_EQ(Labels().size(), 1u);
        const ui::GuiLabel& label = Labels()[0];
        EXPECT_EQ(label.rect.x, 0.0f);
        EXPECT_EQ(label.rect.y, 0.0f);
        EXPECT_EQ(label.rect.width, float(c.width));
        EXPECT_EQ(label.rect.height, float(c.labelHeight)) << c.height;
        EXPECT_EQ(label.style.fontSize, c.labelHeight) << c.height;
        EXPECT_EQ(label.style.alignment, ui::TextAnchor::UpperLeft);
        EXPECT_EQ(label.style.color, math::Vector4(0.0f, 0.0f, 0.5f, 1.0f));
    }
}

TEST_F(FPSDisplayTest, TheAverageStartsAtZeroAndSettlesOnTheFrameTime) {
    FPSDisplay* fps = Make();
    world.Step();
    // Each frame moves the average a tenth of the way to the frame time. From zero the first frame
    // gives 0.00167 s, which reads as 1.7 ms and 600 fps.
    EXPECT_FLOAT_EQ(fps->deltaTime, (1.0f / 60.0f) * 0.1f) << "a tenth of the first frame";
    EXPECT_EQ(Labels().at(0).text, "1.7 ms (600 fps)");

    // After 300 frames in all, the share of the starting error left is 0.9 to the power 300, far
    // below the one decimal shown.
    world.RunFrames(299);
    EXPECT_EQ(Labels().at(0).text, "16.7 ms (60 fps)");

    // One slow frame moves the average a tenth of the way.
    const float before = fps->deltaTime;
    // A frame of 100 ms lifts the average from about 16.7 to about 25 ms.
    world.Step(0.1);
    EXPECT_FLOAT_EQ(fps->deltaTime, before + (0.1f - before) * 0.1f);

    // The real frame time, so a frozen game still reads its true frame rate.
    world.time.SetTimeScale(0.0f);
    // Long enough for the slow frame to fade out. With scaled time the average would sink towards
    // 0 ms instead.
    world.RunFrames(300);
    EXPECT_EQ(Labels().at(0).text, "16.7 ms (60 fps)");
}

TEST_F(FPSDisplayTest, FormatsMillisecondsWithOneDecimalAndFramesPerSecondWithNone) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Both numbers are rounded, not cut: 0.0165 s is 60.6 fps and shows as 61. Zero seconds must
    // give the word Infinity and not fail on the division.
    for (const Case c : {Case{0.0f, "0.0 ms (Infinity fps)"}, Case{0.0165f, "16.5 ms (61 fps)"},
                         Case{0.05f, "50.0 ms (20 fps)"}, Case{0.25f, "250.0 ms (4 fps)"},
                         Case{1.0f / 144.0f, "6.9 ms (144 fps)"}})
        EXPECT_EQ(FPSDisplay::LabelText(c.seconds), c.text) << c.seconds;
}

TEST_F(FPSDisplayTest, ComesFromSceneDataAndDrawsOnlyWhileActive) {
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects", {{{"name", "Debug"}, {"components", {{{"type", "FPSDisplay"}, {"deltaTime", 0.02}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Test")));
    auto* fps = world.Find("Debug")->GetComponent<FPSDisplay>();
    ASSERT_NE(fps, nullptr);
    // Checked before any frame runs, as the first step already moves the average away from the
    // loaded value.
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.02f);
    world.Step();
    EXPECT_EQ(Labels().size(), 1u);
    fps->gameObject().SetActive(false);
    // The list is rebuilt by this frame, so the label drawn before does not linger.
    world.Step();
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

}  // namespace
