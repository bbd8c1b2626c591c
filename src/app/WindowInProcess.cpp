// The window program's way to a window: it holds the window runner, so it opens the window itself.
#include "app/OpenWindow.h"
#include "app/WindowRunner.h"

namespace app {

int OpenWindow(const Options& options, char** /*argv*/) {
    return RunWindow(options);
}

}  // namespace app
