/*
 * Drives the windowed loop with a real SDL event queue and checks what the game sees and what the
 * loop returns. Two helper components act as the user's hand: from inside their own Update they
 * push mouse or touch events, then sample the look input in a later frame, since a pushed event
 * has to wait until the queue is read again. The fixture first tries to open a small window on
 * SDL's offscreen driver and skips the test if that fails. The tests then set options, run a fixed
 * number of frames and compare counts, samples, the screenshot or the exit status.
 */
#include <SDL.h>

#include <filesystem>

#include "RenderTestSupport.h"
#include "platform/kit/InputLocks.h"
#include "platform/render/Camera.h"
#include "platform/render/RunWindowed.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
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
            // Both events are zeroed first, so the relative motion fields stay 0; the drag exists
            // only as the difference between x 100 and x 140.
            SDL_Event m{};
            m.type = SDL_MOUSEMOTION;
            m.motion.x = 140;
            m.motion.y = 90;
            SDL_PushEvent(&m);
        } else if (locks) {
            // Keeps the largest value, so a later frame in which the look input has dropped back
            // to 0 does not wipe out the drag.
            seenLookX = std::max(seenLookX, locks->lookX);
        }
    }
};

/// Two fingers as on a phone, pushed as SDL touch events into the window's queue: frame 1 a thumb
/// goes down on FIRE and another finger on the view; frame 2 the view finger drags right; frame 4
/// the thumb drags up. It notes what the buttons and the player's reader saw.
class Toucher : public engine::Component {
public:
    engine::Ref<kit::InputLocks> locks;
    engine::Ref<ui::PointerHandler> fire;
    float lookXWhileFiring = 0.0f, lookYFromThumb = 0.0f;
    bool fireHeldThroughout = true;
    int frames = 0;

protected:
    int ExecutionOrder() const override { return 100; }
    // SDL gives finger positions as fractions of the window with y growing downwards: (0.1, 0.9)
    // in a 320 by 180 window is pixel (32, 162).
    static void Push(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void Update() override {
        ++frames;
        if (frames == 1) {
            Push(SDL_FINGERDOWN, 5, 0.1f, 0.9f);
            Push(SDL_FINGERDOWN, 9, 0.6f, 0.5f);
            // Leaves before the FIRE check, because the press is only queued at this point and the
            // button can't have seen it yet.
            return;
        }
        if (frames == 2) Push(SDL_FINGERMOTION, 9, 0.7f, 0.5f);
        // From 0.9 to 0.7 is 36 pixels up in a window 180 high.
        if (frames == 4) Push(SDL_FINGERMOTION, 5, 0.1f, 0.7f);
        // Once false it stays false, and a null button counts as released; one lost press in
        // frames 2 to 6 fails the test.
        fireHeldThroughout = fireHeldThroughout && fire && fire->IsPressed();
        if (!locks) return;
        // Each sample is taken one frame after its motion was pushed: 2 then 3, 4 then 5.
        if (frames == 3) lookXWhileFiring = locks->lookX;
        if (frames == 5) lookYFromThumb = locks->lookY;
    }
};

class RunWindowedTest : public WorldFixture {
protected:
    render::WindowedOptions options;
    void SetUp() override {
        WorldFixture::SetUp();
        // Has to be set before SDL starts its video side, so it comes ahead of the probe.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        options.width = 320;
        options.height = 180;
        // Can a context be made here at all?
        render::Frontend probe;
        if (const engine::Result<void> opened = probe.Open(64, 64, "probe"); !opened)
            GTEST_SKIP() << "no OpenGL context here: " << opened.Error();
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
    // Frame 1 pushes the drag, which leaves two frames for it to arrive.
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

TEST_F(RunWindowedTest, OneFingerLooksWhileAnotherHoldsFireAndTheFireThumbAimsToo) {
    CameraAt({0, 1, -5}, {0, 0, 0})->AddComponent<render::Camera>();
    auto* locks = world.CreateGameObject("Player")->AddComponent<kit::InputLocks>();
    locks->readKeyboard = false;
    // The thumb at (0.1, 0.9) must land on this widget and the finger at (0.6, 0.5) beside it, so
    // size and place belong together with the Toucher's numbers.
    engine::GameObject* fireBtn = Widget(Canvas(), "Fire", {0, 0}, {400, 200});
    fireBtn->AddComponent<ui::Image>();
    auto* fire = fireBtn->AddComponent<ui::PointerHandler>();
    fire->dragLooks = true;
    auto* toucher = world.CreateGameObject("Toucher")->AddComponent<Toucher>();
    toucher->locks = locks;
    toucher->fire = fire;

    // The last sample is read in frame 5, so fewer than five frames would leave lookYFromThumb at
    // 0.
    options.frames = 6;
    ASSERT_EQ(render::RunWindowed(world, options), 0);
    EXPECT_TRUE(toucher->fireHeldThroughout);
    EXPECT_GT(toucher->lookXWhileFiring, 0.0f) << "the view finger turned the view right";
    EXPECT_GT(toucher->lookYFromThumb, 0.0f) << "the thumb on FIRE moved up and looked up";
}

TEST_F(RunWindowedTest, FailuresComeBackAsExitStatuses) {
    options.frames = 1;
    options.screenshotPath = "/nonexistent-folder/shot.png";
    EXPECT_EQ(render::RunWindowed(world, options), render::kExitScreenshotFailed);

    // Cleared so that the failures below can't come from the screenshot.
    options.screenshotPath.clear();
    options.frames = -1;
    EXPECT_EQ(render::RunWindowed(world, options), render::kExitWindowFailed);
    // Back to a valid count, so the zero width alone causes the next failure.
    options.frames = 1;
    options.width = 0;
    EXPECT_EQ(render::RunWindowed(world, options), render::kExitWindowFailed);
}

}  // namespace
