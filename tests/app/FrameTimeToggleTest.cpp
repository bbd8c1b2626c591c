// F3 in the window shows the frame-time label, and again hides it.
#include <gtest/gtest.h>

#include "app/AppTypes.h"
#include "app/WindowRunner.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Gui.h"
#include "player/FPSDisplay.h"

namespace {

TEST(FrameTimeToggle, F3ShowsAndHidesTheLabel) {
    engine::World world;
    world.log.SetEcho(false);
    app::RegisterAllTypes(world);
    app::AddFrameTimeToggle(world);
    world.Step();
    EXPECT_EQ(world.FindObjectOfType<player::FPSDisplay>(), nullptr);
    auto tap = [&] {
        world.input.Press(engine::Key::F3);
        world.Step();
        world.input.Release(engine::Key::F3);
        world.Step();
    };
    tap();
    ASSERT_NE(world.FindObjectOfType<player::FPSDisplay>(), nullptr);
    EXPECT_FALSE(ui::Gui::Of(world).Labels().empty()) << "the label is drawn";
    tap();
    EXPECT_EQ(world.FindObjectOfType<player::FPSDisplay>(), nullptr) << "hidden again";
    tap();
    EXPECT_NE(world.FindObjectOfType<player::FPSDisplay>(), nullptr);
}

}  // namespace
