// F3 in the window shows the frame-time label, and again hides it; F4 switches debug drawing.
#include <gtest/gtest.h>

#include "app/AppTypes.h"
#include "app/WindowRunner.h"
#include "npc/AI.h"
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

// The shipped soldiers draw their markers (eye, facing, sight line) while F4 has debug drawing on.
TEST(DebugDrawToggle, F4ShowsTheSoldiersMarkersAndHidesThemAgain) {
    engine::World world;
    world.log.SetEcho(false);
    world.log.SetCapture(true);
    app::RegisterAllTypes(world);
    world.SetContentRoot(MFPS_SOURCE_DIR "/content");
    app::AddDebugDrawToggle(world);
    for (const char* name : {"templates/SoldierEnemy", "templates/SoldierAlly"}) {
        const engine::Result<engine::Asset*> loaded = world.resources.LoadAny(name);
        const auto* tpl = dynamic_cast<const engine::Template*>(loaded.ValueOr(nullptr));
        ASSERT_NE(tpl, nullptr) << loaded.Error();
        ASSERT_NE(world.Instantiate(tpl, {0.0f, 0.0f, 0.0f}, math::Euler(0.0f, 0.0f, 0.0f)), nullptr);
    }
    auto tap = [&] {
        world.input.Press(engine::Key::F4);
        world.Step();
        world.input.Release(engine::Key::F4);
        world.Step();
    };
    world.Step();
    EXPECT_TRUE(world.debugDraw.Spheres().empty()) << "off at first";
    tap();
    EXPECT_TRUE(world.debugDraw.IsEnabled());
    // Four markers each: feet, eyes, the sight line's end and the facing.
    EXPECT_EQ(world.debugDraw.Spheres().size(), 8u);
    tap();
    EXPECT_FALSE(world.debugDraw.IsEnabled());
    EXPECT_TRUE(world.debugDraw.Spheres().empty());
}

}  // namespace
