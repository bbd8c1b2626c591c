#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/DeviceBackend.h"

namespace device {

/// The desktop back end: opens an address by starting the desktop's opener program with the address
/// as its single argument.
///
/// The program is started directly (posix_spawnp: a PATH search for the name, no shell, so nothing in
/// the address is ever interpreted), with standard input and output on /dev/null (it must not read the
/// game's terminal or write into its transcript), standard error kept for its own complaints, no other
/// inherited descriptors, default signal handling and its own process group. It is not waited for:
/// each started helper is collected without blocking on later calls and once a frame (Poll), so none
/// stays behind as a zombie. Helpers still running when the game exits are adopted by the system.
class DesktopBackend : public DeviceBackend {
public:
    /// Helpers that may run at once; a further request is refused until one has exited, so a button
    /// pressed again and again cannot pile up processes.
    static constexpr std::size_t kMaxRunning = 8;

    /// `program` is fixed by the code that builds the back end, never read from the environment:
    /// "xdg-open" in the game; tests pass a harmless stand-in such as "/bin/true".
    explicit DesktopBackend(std::string program = "xdg-open");
    ~DesktopBackend() override;
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    /// Starts the program on `url`, which must read back unchanged from `Url::Parse` (checked again
    /// here, so nothing that could pass for an option, such as "-x", ever reaches the program).
    engine::Result<void> Open(const std::string& url) override;
    /// Collects helpers that have exited, without blocking.
    void Poll() override;

    /// Helpers started and not yet collected.
    std::size_t RunningHelpers() const { return running.size(); }
    /// Process id of the most recently started helper, or 0 before the first.
    pid_t LastHelper() const { return lastHelper; }
    /// The opener program: a name looked up on PATH, or a path. Set by the code that builds the back
    /// end (tests point it at a stand-in script); takes effect from the next Open.
    const std::string& Program() const { return program; }
    void SetProgram(std::string name) { program = std::move(name); }

private:
    std::string program;
    std::vector<pid_t> running;
    pid_t lastHelper = 0;
};

}  // namespace device
