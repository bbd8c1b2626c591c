#pragma once
#include "app/CommandLine.h"

namespace engine {
class World;
}

namespace app {

/// F3 shows and hides the frame-time label (on a surviving object, so it stays across scenes).
void AddFrameTimeToggle(engine::World& world);
/// F4 switches the debug drawing on and off (the soldiers' sight lines and markers).
void AddDebugDrawToggle(engine::World& world);

/// Gives the device the stored fullscreen setting and stores it again whenever the window's wish
/// changes (F11). Needs the device service and the first scene's settings.
void KeepFullscreenSetting(engine::World& world);

/// Exit status of `RunWindow` when no window can be opened (no display): the caller plays headless.
inline constexpr int kNoWindow = 3;

/// Plays in a window: the level asked for with --level, otherwise the first scene of the build list.
/// With --frames N renders N frames on the fixed step (the same seed gives the same picture) and with
/// --screenshot FILE writes the last one as a PNG.
int RunWindow(const Options& options);

}  // namespace app
