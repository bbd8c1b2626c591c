#pragma once
#include <functional>
#include <string>

#include "platform/render/GlApi.h"

namespace engine {
class World;
}

namespace render {

/// How `RunWindowed` runs.
struct WindowedOptions {
    int width = 1280;
    int height = 720;
    /// Frames to run; 0 runs until the window is closed or the game quits.
    int frames = 0;
    /// Written as a PNG after the last frame when not empty.
    std::string screenshotPath;
    std::string title = "mission-fps";
    /// The OpenGL the window asks for: 3.3 core, or ES 3.0 as a phone has it (--gles).
    GlApi api = GlApi::Core33;
    /// Turns the engine's debug drawing on for the run (NPC ranges, targets as lines and spheres).
    bool debugDraw = false;
    /// Makes muzzle flashes and hit marks from the weapons' shots (see ShotWatcher); turn it off once
    /// the weapons push their own effects.
    bool watchShots = true;
    /// Called before every step with the seconds it is about to step, which it may change (a replay
    /// steps by the recorded frame times); false ends the run before that step. May be empty.
    std::function<bool(double& seconds)> beforeStep;
    /// False: the window's keys, pointers, look drags and controller do not reach the game (a replay
    /// feeds it from `beforeStep`); the close button still ends the run.
    bool windowInput = true;
};

/// Exit statuses of `RunWindowed` besides 0 (success).
inline constexpr int kExitWindowFailed = 3;
inline constexpr int kExitScreenshotFailed = 4;

/// Plays `world` in a window: opens it, then each frame pumps its events, feeds the look delta to
/// every enabled kit::InputLocks of the world, steps the world and draws it, until the window closes,
/// the world's device asks to quit, or `frames` frames have run; then saves the screenshot when asked
/// and closes the window. The world must be set up (types registered, scene loaded) by the caller.
///
/// Time: with `frames` above 0 the run is a capture and steps the world's fixed step, so the same
/// seed gives the same picture; otherwise each frame steps by the real time it took (the world cuts
/// long pauses itself), and a frame faster than 1/60 s waits out the rest when the driver has no
/// vsync.
///
/// Returns 0; kExitWindowFailed when the window cannot be opened (no display and the like: the
/// reason is on standard error, and the caller may fall back to a headless run); or
/// kExitScreenshotFailed when the screenshot cannot be written. Bad options (a size out of range,
/// negative frames) fail with kExitWindowFailed and a message naming the option.
int RunWindowed(engine::World& world, const WindowedOptions& options);

}  // namespace render
