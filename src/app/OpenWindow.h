#pragma once
#include "app/CommandLine.h"

namespace app {

/// Name of the window program, the executable beside `mission-fps` that holds the window, sound and
/// renderer. The command-line program maps none of their libraries: `save show`, `validate` and
/// headless play start without them, and `play` with a display hands the whole run to this program.
inline constexpr const char* kWindowProgram = "mission-fps-window";

/// Plays `options` in a window (`play` with a display). In the command-line program this replaces
/// the process with the window program beside it, given the same arguments `argv`, and returns only
/// when that program cannot be started (after saying why); in the window program it opens the window
/// itself. Returns `kNoWindow` when no window could be had: the caller plays headless.
int OpenWindow(const Options& options, char** argv);

}  // namespace app
