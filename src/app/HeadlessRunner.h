#pragma once
#include <string>

#include "app/CommandLine.h"

namespace app {

/// Plays without a window on the fixed frame step, printing what happens. Returns the exit status.
/// Nothing here reads the wall clock unless `--speed` asks for pacing, which only sleeps between frames.
int RunHeadless(const Options& options);

/// Checks a content folder: the build list, every scene in it, and every asset under the folder.
/// Prints each offence with its file; returns 0 when there is none.
int RunValidate(const Options& options);

}  // namespace app
