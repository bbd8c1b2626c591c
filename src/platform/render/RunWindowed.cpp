/*
 * Runs a world in a window from opening to exit status. Each frame goes through the same order:
 * pump events, feed or drop the look input, settle the step length, step, draw, and wait if the
 * run is not a capture. A failure to open returns at once, while a failed screenshot still closes
 * the window and is reported by the status.
 */
#include "platform/render/RunWindowed.h"

#include <SDL.h>

#include <cstdio>

#include "platform/engine/World.h"
#include "platform/kit/InputLocks.h"
#include "platform/render/Frontend.h"

namespace render {

int RunWindowed(engine::World& world, const WindowedOptions& options) {
    // Refused before a window opens; a negative count would otherwise pass for a run without a
    // limit.
    if (options.frames < 0) {
        std::fprintf(stderr, "mission-fps: --frames must be 0 or more, got %d\n", options.frames);
        return kExitWindowFailed;
    }
    Frontend frontend;
    if (const engine::Result<void> opened =
            frontend.Open(options.width, options.height, options.title, options.api);
        !opened) {
        std::fprintf(stderr, "mission-fps: %s\n", opened.Error().c_str());
        return kExitWindowFailed;
    }
    world.log.Line("render: window " + std::to_string(frontend.Width()) + " x " +
                   std::to_string(frontend.Height()) + " on " + frontend.GetWindow().DriverName() + ", " +
                   frontend.GetWindow().RendererName() +
                   (options.api == GlApi::Es30 ? " (OpenGL ES 3.0)" : ""));

    if (options.debugDraw) world.debugDraw.SetEnabled(true);
    frontend.SetWatchShots(options.watchShots);
    frontend.SetInputToGame(options.windowInput);
    const bool capture = options.frames > 0;
    const bool screenshot = !options.screenshotPath.empty();
    // Only the frame the screenshot shows is read back; without a frame count that is the last
    // one, whichever it is.
    frontend.SetKeepFrames(screenshot && !capture);
    const double frequency = double(SDL_GetPerformanceFrequency());
    // Read just before the loop, so the time spent opening the window is not part of the first
    // step.
    std::uint64_t last = SDL_GetPerformanceCounter();
    for (int frame = 0; !capture || frame < options.frames; ++frame) {
        if (!frontend.PumpEvents(world)) break;
        if (options.windowInput)
            frontend.FeedLook(world);
        else
            for (kit::LookSource source :
                 {kit::LookSource::Mouse, kit::LookSource::Touch, kit::LookSource::Pad})
                frontend.TakeLookDelta(source);  // a replay's look comes from its recording

        const std::uint64_t now = SDL_GetPerformanceCounter();
        const double real = double(now - last) / frequency;
        last = now;
        // Switched on only ahead of the last draw, so the earlier frames of a capture are not read
        // back.
        if (screenshot && capture && frame == options.frames - 1) frontend.SetKeepFrames(true);
        // Not const: `beforeStep` may rewrite it through its reference before the world steps by
        // it.
        double seconds = capture ? world.FixedStep() : real;
        if (options.beforeStep && !options.beforeStep(seconds)) break;
        world.Step(seconds);
        frontend.Draw(world);

        if (!capture) {
            // Without vsync (Xvfb, some drivers) the loop would spin; hold it near 60 frames a second.
            const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
            // The cast drops the fraction, so the wait is never too long: after 10 ms of work 6.67
            // ms remain and 6 are slept. The sleep counts towards the next frame's `real`, since
            // `now` was taken before it.
            if (spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
        }
    }

    int status = 0;
    if (!options.screenshotPath.empty()) {
        // The run can end before its first draw, by a closed window or a `beforeStep` that returns
        // false; one frame is then drawn without a step to have something to save.
        if (frontend.FramesDrawn() == 0) {
            frontend.SetKeepFrames(true);
            frontend.Draw(world);
        }
        if (const engine::Result<void> saved = frontend.SaveScreenshot(options.screenshotPath); saved) {
            world.log.Line("render: screenshot written to " + options.screenshotPath);
        } else {
            std::fprintf(stderr, "mission-fps: %s\n", saved.Error().c_str());
            status = kExitScreenshotFailed;
        }
    }
    frontend.Close();
    return status;
}

}  // namespace render
