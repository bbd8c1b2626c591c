// The command-line program's way to a window: the window program beside this executable takes over
// the process with the same arguments, so the window, sound and renderer libraries are mapped only
// by a run that opens a window.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/OpenWindow.h"
#include "app/WindowRunner.h"

namespace app {

namespace {

/// The folder this executable was started from (its real path), with a trailing slash; empty when
/// the system will not say.
std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, std::size_t(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace

int OpenWindow(const Options& /*options*/, char** argv) {
    const std::string program = ExecutableFolder() + kWindowProgram;
    std::fflush(stdout);
    std::fflush(stderr);
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    std::fprintf(stderr, "mission-fps: cannot start the window program %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return kNoWindow;
}

}  // namespace app
