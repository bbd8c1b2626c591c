#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Result.h"
#include "platform/engine/SceneSearch.h"
#include "platform/kit/InputLocks.h"
#include "platform/render/CanvasRenderer.h"
#include "platform/render/FrameScene.h"
#include "platform/render/GlApi.h"
#include "platform/render/InputMapper.h"
#include "platform/render/LookDelta.h"
#include "platform/render/Pixels.h"
#include "platform/render/SceneBuilder.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ShotWatcher.h"
#include "platform/render/Window.h"

namespace engine {
class World;
}

namespace render {

/// The desktop front end: a window, the renderer, and the window's input, for one world at a time.
///
/// A frame of the application's loop: `PumpEvents(world)` (input for the coming step), then
/// `world.Step(...)`, then `Draw(world)`, which draws the state the step left (the labels of its
/// OnGUI pass included). Main thread only. Opening and closing may repeat.
///
/// Screen size: whenever the drawable size changes (and on the first pump or draw for a world) it is
/// given to the world's ui::EventSystem and, when the world has one, its device::Device, so the
/// canvas lays out for the real window.
class Frontend {
public:
    Frontend();
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    /// Opens the window (see Window::Open) and builds the renderer. A failure says why, "no display"
    /// included; nothing stays open then.
    engine::Result<void> Open(int width, int height, const std::string& title, GlApi api = GlApi::Core33);
    bool IsOpen() const { return window.IsOpen(); }
    void Close();

    /// Handles the window's pending events for `world`: keys, pointers, the controller (see
    /// InputMapper), size changes, and going to the background: while the window is minimised, has
    /// lost the focus, or the system has put the application in the background (a phone's
    /// background events), the world's application is paused (`World::SetApplicationPaused`: game
    /// time, sound and adverts hold), and it resumes when none of those is left. Returns false once
    /// the window was asked to close or the world's device asked to quit. Also keeps the screen
    /// awake while the device asks for that, and fills the screen while the device's fullscreen
    /// wish is on (F11 turns the wish round).
    bool PumpEvents(engine::World& world);
    /// Off: the window's keys, pointers, controller and minimising no longer reach the world (a
    /// replay feeds it instead); closing the window still ends the run. On by default.
    void SetInputToGame(bool on) { inputToGame = on; }
    /// Draws the world's view and canvas straight into the window and shows it.
    void Draw(engine::World& world);

    /// Whether each Draw also keeps a copy of its picture (read back before it is shown) for
    /// `ReadPixels` and `SaveScreenshot`. Off by default: the read-back costs a frame's worth of
    /// copying, so turn it on for the frames you mean to look at.
    void SetKeepFrames(bool on) { keepFrames = on; }

    /// Writes the last kept frame as a PNG file; fails when no frame was kept yet or the file cannot
    /// be written.
    engine::Result<void> SaveScreenshot(const std::string& path);
    /// The last kept frame, top row first (empty before the first Draw that kept one).
    Pixels ReadPixels() const;

    /// Drawable size in pixels.
    int Width() const { return pixelWidth; }
    int Height() const { return pixelHeight; }

    /// Look input gathered from drags and the right stick since the last call (see LookDelta).
    LookDelta TakeLookDelta(kit::LookSource source) { return input.TakeLookDelta(source); }
    /// Feeds the look input gathered since the last call to every active input reader of `world`,
    /// each source apart (aim assistance treats the mouse, the fingers and the pad differently).
    void FeedLook(engine::World& world);
    InputMapper& Input() { return input; }

    /// Whether shots are watched for effects (see ShotWatcher); on by default.
    void SetWatchShots(bool on) { watchShots = on; }
    /// The scene of the last Draw (its mesh pointers are stale after that Draw returned).
    const FrameScene& LastScene() const { return lastScene; }
    const SceneRenderer::Stats& LastStats() const { return scene.LastStats(); }
    /// Times each pass of the draw (SceneRenderer::SetPassTiming) and the canvas; for benchmarks.
    void SetPassTiming(bool on) { scene.SetPassTiming(on); }
    /// Milliseconds the canvas of the last Draw took, finished on the GPU, with pass timing on.
    double LastCanvasMs() const { return canvasMs; }
    const CanvasRenderer& Canvas() const { return canvas; }
    const Window& GetWindow() const { return window; }
    /// Frames drawn since Open.
    std::uint64_t FramesDrawn() const { return framesDrawn; }

private:
    void SyncSize(engine::World& world);
    /// One reason for being in the background set or cleared; pauses or resumes `world` when the
    /// set becomes non-empty or empty.
    void SetAway(engine::World& world, unsigned reason, bool on);
    void ApplyFullscreen(engine::World& world);
    static constexpr unsigned kMinimised = 1, kUnfocused = 2, kBackground = 4;

    Window window;
    Pixels kept;
    bool keepFrames = false;
    SceneBuilder builder;
    SceneRenderer scene;
    CanvasRenderer canvas;
    InputMapper input;
    ShotWatcher watcher;
    // The player inputs the look is fed to, searched again only when the hierarchy changes.
    engine::SceneSearch<kit::InputLocks> lookInputs;
    FrameScene lastScene;
    bool watchShots = true;
    bool rendererReady = false;
    int pixelWidth = 0, pixelHeight = 0;
    // The world and size last told the screen size, so a change of either tells again.
    const engine::World* sizedWorld = nullptr;
    int sizedWidth = 0, sizedHeight = 0;
    int sleepSetting = 0;
    std::uint64_t lastPumpTicks = 0;
    std::uint64_t framesDrawn = 0;
    unsigned away = 0;  // kMinimised | kUnfocused | kBackground
    bool fullscreen = false;
    double canvasMs = 0.0;
    bool inputToGame = true;
    bool closeSeen = false;
};

}  // namespace render
