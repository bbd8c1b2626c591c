#include "platform/device/DesktopBackend.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/device/Url.h"

namespace device {

namespace {

/// The spawn attributes and file actions of one start, released on every path out.
class SpawnSetup {
public:
    SpawnSetup() {
        okActions = posix_spawn_file_actions_init(&actions) == 0;
        okAttr = posix_spawnattr_init(&attr) == 0;
    }
    ~SpawnSetup() {
        if (okActions) posix_spawn_file_actions_destroy(&actions);
        if (okAttr) posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    /// Fills in the child's surroundings; false when the C library refused one of the settings.
    bool Prepare() {
        if (!okActions || !okAttr) return false;
        bool ok = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Database files, sockets and pipes the game opened without close-on-exec stay ours.
        ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
#endif
        // The game may block or ignore signals (a broken pipe while downloading, for one); the
        // helper starts from the defaults as if run from a terminal.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
        ok = ok && posix_spawnattr_setsigmask(&attr, &none) == 0 &&
             posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
             posix_spawnattr_setpgroup(&attr, 0) == 0 &&
             posix_spawnattr_setflags(
                 &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0;
        return ok;
    }

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};

private:
    bool okActions = false;
    bool okAttr = false;
};

}  // namespace

DesktopBackend::DesktopBackend(std::string program) : program(std::move(program)) {}

DesktopBackend::~DesktopBackend() {
    Poll();
}

engine::Result<void> DesktopBackend::Open(const std::string& url) {
    using Opened = engine::Result<void>;
    Poll();
    const engine::Result<Url> checked = Url::Parse(url);
    if (!checked || checked.Value().ToString() != url)
        return Opened::Fail("not a checked http or https address");
    if (program.empty()) return Opened::Fail("no opener program is set");
    if (running.size() >= kMaxRunning) return Opened::Fail("too many opener programs still running");

    SpawnSetup setup;
    if (!setup.Prepare()) return Opened::Fail("could not prepare to start \"" + program + "\"");
    std::string arg0 = program;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv, environ);
    if (rc != 0) {
        // The C library has already collected a child whose exec failed.
        return Opened::Fail("could not start \"" + program + "\": " + std::strerror(rc));
    }
    running.push_back(pid);
    lastHelper = pid;
    return {};
}

void DesktopBackend::Poll() {
    std::erase_if(running, [](pid_t pid) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, WNOHANG);
        } while (r == -1 && errno == EINTR);
        // 0: still running. -1 with ECHILD: collected elsewhere (another waitpid, or SIGCHLD ignored);
        // either way there is nothing left to collect.
        return r != 0;
    });
}

}  // namespace device
