#include <SDL.h>

#include <filesystem>

#include "RenderTestSupport.h"
#include "platform/kit/InputLocks.h"
#include "platform/render/Camera.h"
#include "platform/render/RunWindowed.h"
#include "support/TempDir.h"

namespace {

using rendertest::WorldFixture;

/// On the first frame it drags the mouse 40 window pixels to the right over the empty view; on the
/// second it notes the look input the player's reader got.
class Dragger : public engine::Component {
public:
    engine::Ref<kit::InputLocks> locks;
    float seenLookX = 0.0f;
    int frames = 0;

protected:
    int ExecutionOrder() const override { return 100; }
    void Update() override {
        if (++frames == 1) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 100;
            e.button.y = 90;
            SDL_PushEvent(&e);
            SDL_Event m{};
            m.type = SDL_MOUSEMOTION;
            m.motion.x = 140;
            m.motion.y = 90;
            SDL_PushEvent(&m);
        } else if (locks) {
            seenLookX = std::max(seenLookX, locks->lookX);
        }
    }
};

class RunWindowedTest : public WorldFixture {
protected:
    render::WindowedOptions options;
    void SetUp() override {
        WorldFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        options.width = 320;
        options.height = 180;
        // Can a context be made here at all?
        render::Frontend probe;
        if (!probe.Open(64, 64, "probe")) GTEST_SKIP() << "no OpenGL context here: " << probe.LastError();
    }
};

TEST_F(RunWindowedTest, RunsTheFramesFeedsTheLookAndWritesTheScreenshot) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, {0.4f, 0.6f, 0.4f, 1});
    CameraAt({0, 1, -5}, {0, 0, 0})->AddComponent<render::Camera>();
    engine::GameObject* player = world.CreateGameObject("Player");
    auto* locks = player->AddComponent<kit::InputLocks>();
    locks->readKeyboard = false;
    auto* dragger = world.CreateGameObject("Dragger")->AddComponent<Dragger>();
    dragger->locks = locks;

    const testsupport::TempDir tmp("run-windowed");
    const std::string path = tmp.File("shot.png");
    options.frames = 3;
    options.screenshotPath = path;
    EXPECT_EQ(render::RunWindowed(world, options), 0);
    EXPECT_EQ(world.time.FrameCount(), 3);
    EXPECT_DOUBLE_EQ(world.time.RealTimeExact(), 3 * world.FixedStep()) << "a capture steps the fixed step";
    EXPECT_GT(dragger->seenLookX, 0.0f) << "the drag reached the player's look input";
    ASSERT_TRUE(std::filesystem::exists(path));
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 180);
    SDL_FreeSurface(shot);
    std::filesystem::remove(path);
}

TEST_F(RunWindowedTest, FailuresComeBackAsExitStatuses) {
    options.frames = 1;
    options.screenshotPath = "/nonexistent-folder/shot.png";
    EXPECT_EQ(render::RunWindowed(world, options), render::kExitScreenshotFailed);

    options.screenshotPath.clear();
    options.frames = -1;
    EXPECT_EQ(render::RunWindowed(world, options), render::kExitWindowFailed);
    options.frames = 1;
    options.width = 0;
    EXPECT_EQ(render::RunWindowed(world, options), render::kExitWindowFailed);
}

}  // namespace
