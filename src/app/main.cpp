/*
 * Turns the command line into one command and its exit status. Arguments that do not parse end the
 * program with 2 before anything runs. Play is the one command with a fallback: it tries a window
 * first and goes on headless when there is no display or the window cannot be opened.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/OpenWindow.h"
#include "app/SaveCommands.h"
#include "app/WindowRunner.h"  // kNoWindow

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const engine::Result<app::Options> parsed = app::ParseCommandLine(args);
    // The text as one or more whole lines.
    const auto print = [](const std::string& text, std::FILE* to) {
        std::fputs(text.c_str(), to);
        if (!text.empty() && text.back() != '\n') std::fputc('\n', to);
    };
    if (!parsed) {
        print(parsed.Error(), stderr);
        return 2;
    }
    const app::Options& o = parsed.Value();
    switch (o.command) {
        case app::Options::Command::Play:
            if (!o.headless) {
                const char* driver = std::getenv("SDL_VIDEODRIVER");
                // SDL_VIDEODRIVER counts only when it is not empty.
                const bool display =
                    std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || (driver && *driver);
                if (!display) {
                    std::printf("mission-fps: no display (DISPLAY is not set): playing headless\n");
                } else {
                    const int rc = app::OpenWindow(o, argv);
                    // Other statuses are final, errors included, so a run that failed in its
                    // window is not played a second time headless.
                    if (rc != app::kNoWindow) return rc;
                    std::printf("mission-fps: the window could not be opened: playing headless\n");
                }
            }
            // Reached with the headless option, without a display, and after a window that would
            // not open.
            return app::RunHeadless(o);
        case app::Options::Command::Validate:
            return app::RunValidate(o);
        case app::Options::Command::SaveShow:
            return app::RunSaveShow(o);
        case app::Options::Command::SaveReset:
            return app::RunSaveReset(o);
        case app::Options::Command::Notifications:
            return app::RunNotifications(o);
        case app::Options::Command::Balance:
            return app::RunBalanceCommand(o);
        case app::Options::Command::Help:
            print(o.helpText, stdout);
            return 0;
    }
    return 0;
}
