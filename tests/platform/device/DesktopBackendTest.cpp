// The desktop back end's real spawn path, with the opener program pointed at a small script that
// writes down how it was started, so no browser ever opens.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/DesktopBackend.h"
#include "platform/device/Device.h"
#include "platform/device/Install.h"
#include "platform/engine/World.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using device::DesktopBackend;

class DesktopBackendTest : public testing::Test {
protected:
    /// An executable shell script in the test folder; `body` follows the interpreter line.
    std::string Script(const std::string& name, const std::string& body) {
        const fs::path path = dir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    /// A stand-in opener that writes its argument count, then every argument ended by a NUL byte,
    /// and renames the file into place so a reader never sees half of it.
    std::string ArgvRecorder() {
        const std::string out = (dir / "argv").string();
        return Script("opener",
                      "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" +
                          out + ".part' && mv '" + out + ".part' '" + out + "'\n");
    }

    /// The arguments the recorder received (program name excluded), or nothing with a test failure.
    std::vector<std::string> RecordedArgs() {
        std::ifstream in(dir / "argv", std::ios::binary);
        if (!in) {
            ADD_FAILURE() << "the opener wrote nothing";
            return {};
        }
        std::size_t count = 0;
        in >> count;
        in.get();  // the newline
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0')) args.push_back(arg);
        EXPECT_EQ(args.size(), count);
        return args;
    }

    /// Polls until every started helper has exited and been collected (at most 10 s).
    static bool WaitForHelpers(DesktopBackend& backend) {
        for (int i = 0; i < 1000 && backend.RunningHelpers() > 0; ++i) {
            backend.Poll();
            if (backend.RunningHelpers() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return backend.RunningHelpers() == 0;
    }

    std::string ReadFile(const std::string& name) {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testsupport::TempDir tmp{"device"};
    const fs::path dir = tmp.path;
};

TEST_F(DesktopBackendTest, AddressArrivesAsExactlyOneArgumentWhateverItHolds) {
    DesktopBackend backend;
    EXPECT_EQ(backend.Program(), "xdg-open");
    backend.SetProgram(ArgvRecorder());
    const std::string sentinel = (dir / "pwned").string();
    const std::string urls[] = {
        "https://example.com/store/apps/details?id=com.example.missionfps",
        // Everything here would do something in a shell: split words, run commands, expand variables.
        "https://example.com/x;touch$IFS" + sentinel + "&(touch" + sentinel + ")'*'?a=1&b=$HOME&c=$(id)#!",
        "http://[::1]:8080/%20%0A%22",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        fs::remove(dir / "argv");
        const engine::Result<void> opened = backend.Open(url);
        ASSERT_TRUE(opened.Ok()) << opened.Error();
        EXPECT_GT(backend.LastHelper(), 0);
        ASSERT_TRUE(WaitForHelpers(backend));
        EXPECT_EQ(RecordedArgs(), std::vector<std::string>{url});
    }
    EXPECT_FALSE(fs::exists(sentinel));
}

TEST_F(DesktopBackendTest, RefusesAddressesThatDidNotPassTheChecker) {
    DesktopBackend backend(ArgvRecorder());
    const std::string unchecked[] = {
        "-x",
        "--help",
        "",
        "HTTP://example.com",
        "https://example.com/\nx",
        "https://example.com/a b",
        "file:///etc/passwd",
        "https://example.com/`id`",
    };
    for (const std::string& url : unchecked) {
        SCOPED_TRACE(testing::PrintToString(url));
        const engine::Result<void> opened = backend.Open(url);
        EXPECT_FALSE(opened.Ok());
        EXPECT_EQ(opened.Error(), "not a checked http or https address");
    }
    EXPECT_EQ(backend.LastHelper(), 0);
    EXPECT_FALSE(fs::exists(dir / "argv"));
}

TEST_F(DesktopBackendTest, HelperStartsWithNothingOfTheGamesButStandardError) {
    // A descriptor the game left inheritable, at a number no shell uses for itself.
    const int fd = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, 57), 57);
    close(fd);
    const std::string out = (dir / "env").string();
    // Read before anything is redirected: inside $(...) the shell's own descriptors are still as given.
    DesktopBackend backend(Script("opener",
                                  "in=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); "
                                  "l=$([ -e /proc/$$/fd/57 ] && echo leaked57); "
                                  "printf '%s\\n' \"$in\" \"$o\" \"$l\" > '" +
                                      out + "'\n"));
    const engine::Result<void> opened = backend.Open("https://example.com/");
    close(57);
    ASSERT_TRUE(opened.Ok()) << opened.Error();
    ASSERT_TRUE(WaitForHelpers(backend));
    EXPECT_EQ(ReadFile("env"), "/dev/null\n/dev/null\n\n");
}

TEST_F(DesktopBackendTest, MissingOrEmptyProgramIsReportedNotSpawned) {
    DesktopBackend missing((dir / "no-such-opener").string());
    std::string error = missing.Open("https://example.com/").Error();
    EXPECT_NE(error.find("could not start \"" + (dir / "no-such-opener").string() + "\""), std::string::npos)
        << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(missing.RunningHelpers(), 0u);

    DesktopBackend empty("");
    EXPECT_EQ(empty.Open("https://example.com/").Error(), "no opener program is set");

    const std::string notExecutable = (dir / "plain").string();
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    DesktopBackend plain(notExecutable);
    error = plain.Open("https://example.com/").Error();
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}

TEST_F(DesktopBackendTest, RefusesMoreHelpersThanTheLimitUntilOneExits) {
    // Each helper waits for a release file (bounded, so a failed test leaves nothing behind for long).
    const std::string release = (dir / "release").string();
    DesktopBackend backend(Script("opener", "i=0; while [ ! -e '" + release +
                                                "' ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done\n"));
    for (std::size_t i = 0; i < DesktopBackend::kMaxRunning; ++i) {
        const engine::Result<void> opened = backend.Open("https://example.com/");
        ASSERT_TRUE(opened.Ok()) << opened.Error();
    }
    EXPECT_EQ(backend.RunningHelpers(), DesktopBackend::kMaxRunning);
    EXPECT_EQ(backend.Open("https://example.com/").Error(), "too many opener programs still running");

    std::ofstream(release) << "";
    ASSERT_TRUE(WaitForHelpers(backend));
    const engine::Result<void> afterExit = backend.Open("https://example.com/");
    EXPECT_TRUE(afterExit.Ok()) << afterExit.Error();
    EXPECT_TRUE(WaitForHelpers(backend));
}

TEST_F(DesktopBackendTest, DeviceOpensThroughTheSpawnPathAndCollectsHelpersEachFrame) {
    engine::World world;
    world.log.SetCapture(true);
    world.log.SetEcho(false);
    auto owned = std::make_unique<DesktopBackend>(ArgvRecorder());
    DesktopBackend* backend = owned.get();
    device::Device& dev = device::Install(world, std::move(owned));

    ASSERT_TRUE(dev.OpenURL("HTTPS://example.com/store/apps/details?id=a%20b&x=$(id)"));
    EXPECT_EQ(backend->RunningHelpers(), 1u);
    for (int i = 0; i < 1000 && backend->RunningHelpers() > 0; ++i) {
        world.Step();  // the end-of-frame hook collects it; nothing here calls Poll
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(backend->RunningHelpers(), 0u);
    EXPECT_EQ(RecordedArgs(),
              std::vector<std::string>{"https://example.com/store/apps/details?id=a%20b&x=$(id)"});

    // Refused before the back end is asked: nothing starts.
    const pid_t last = backend->LastHelper();
    EXPECT_FALSE(dev.OpenURL("https://example.com/ ; reboot"));
    EXPECT_EQ(backend->LastHelper(), last);
    EXPECT_EQ(world.log.ErrorCount(), 1);

    // A back end that cannot start its program: one line naming the address and the failure.
    backend->SetProgram((dir / "gone").string());
    EXPECT_FALSE(dev.OpenURL("https://example.com/"));
    ASSERT_EQ(world.log.ErrorCount(), 2);
    EXPECT_NE(world.log.Entries().back().text.find(
                  "Device: could not open \"https://example.com/\": could not start"),
              std::string::npos)
        << world.log.Entries().back().text;
}

}  // namespace
