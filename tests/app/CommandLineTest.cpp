/*
 * Checks how a list of argument strings becomes app::Options: which command is chosen, which field
 * an option fills, and what is refused with what message. The lists leave out the program name.
 * The parser tests go through the returned Result, reading Value when it is Ok and Error when it
 * is not, and a request for help counts as Ok. The last test leaves the parser and drives
 * DefaultDataDir through the process environment.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Command = app::Options::Command;

// An empty list and a list that starts with an option both mean play, so the command word may be
// left out there. The save command takes its action from a second word.
TEST(CommandLine, CommandsAndTheirOptions) {
    struct Case {
        std::vector<std::string> args;
        Command command;
    };
    const Case cases[] = {
        {{}, Command::Play},
        {{"--headless"}, Command::Play},
        {{"play", "--headless", "--level", "3"}, Command::Play},
        {{"save", "show", "--json"}, Command::SaveShow},
        {{"save", "reset", "--data-dir", "/tmp/x"}, Command::SaveReset},
        {{"validate", "some/dir"}, Command::Validate},
        {{"notifications"}, Command::Notifications},
    };
    for (const Case& c : cases) {
        engine::Result<app::Options> r = app::ParseCommandLine(c.args);
        ASSERT_TRUE(r.Ok()) << r.Error();
        EXPECT_EQ(r.Value().command, c.command);
    }
}

// Besides the options given, this pins what the parser fills in when an option is absent.
TEST(CommandLine, PlayOptionsAreRead) {
    engine::Result<app::Options> r = app::ParseCommandLine(
        {"play", "--headless", "--level", "2", "--seed", "42", "--data-dir", "/tmp/d", "--speed", "1.5"});
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.Value().headless);
    EXPECT_EQ(r.Value().level, 2);
    EXPECT_EQ(r.Value().seed, 42u);
    EXPECT_EQ(r.Value().dataDir, "/tmp/d");
    EXPECT_DOUBLE_EQ(r.Value().speed, 1.5);
    // Neither --gles nor --window-size was passed, so these two are the defaults.
    EXPECT_FALSE(r.Value().gles);
    EXPECT_EQ(r.Value().windowWidth, 1280);

    // The size is split at the x: 1024x768 gives width 1024 and height 768.
    engine::Result<app::Options> window =
        app::ParseCommandLine({"play", "--gles", "--window-size", "1024x768"});
    ASSERT_TRUE(window.Ok()) << window.Error();
    EXPECT_TRUE(window.Value().gles);
    EXPECT_EQ(window.Value().windowWidth, 1024);
    EXPECT_EQ(window.Value().windowHeight, 768);

    engine::Result<app::Options> json = app::ParseCommandLine({"save", "show", "--json"});
    ASSERT_TRUE(json.Ok());
    EXPECT_TRUE(json.Value().json);
    // validate takes a bare word as its folder, while play refuses one, as the row with "extra"
    // further down shows.
    engine::Result<app::Options> dir = app::ParseCommandLine({"validate", "elsewhere"});
    ASSERT_TRUE(dir.Ok());
    EXPECT_EQ(dir.Value().validateDir, "elsewhere");
}

// The spelling is matched without regard to case, but the error quotes the rejected word as it was
// typed and lists the choices.
TEST(CommandLine, DifficultyIsNamedInAnyCaseAndABadOneIsNamedInTheError) {
    const std::pair<const char*, state::Difficulty> good[] = {{"recruit", state::Difficulty::Recruit},
                                                              {"Regular", state::Difficulty::Regular},
                                                              {"VETERAN", state::Difficulty::Veteran}};
    for (const auto& [name, want] : good) {
        engine::Result<app::Options> r = app::ParseCommandLine({"play", "--headless", "--difficulty", name});
        ASSERT_TRUE(r.Ok()) << r.Error();
        EXPECT_EQ(r.Value().difficulty, want) << name;
    }
    // Without the option the field stays empty instead of holding a default difficulty, so code
    // that reads it can tell "not chosen" from "regular".
    EXPECT_FALSE(app::ParseCommandLine({"--headless"}).Value().difficulty);

    engine::Result<app::Options> bad = app::ParseCommandLine({"--headless", "--difficulty", "nightmare"});
    EXPECT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("'nightmare' is not a difficulty (recruit, regular or veteran)"),
              std::string::npos)
        << bad.Error();
    // A replay plays on the difficulty it was recorded with.
    engine::Result<app::Options> replay =
        app::ParseCommandLine({"--replay", "run.rec", "--difficulty", "veteran"});
    // The message must tell the player which option to remove, as both options are valid on their
    // own.
    EXPECT_FALSE(replay.Ok());
    EXPECT_NE(replay.Error().find("drop --difficulty"), std::string::npos) << replay.Error();
}

// The rows cover numbers out of range or unreadable, a missing or unknown command word, an unknown
// option, a surplus word and malformed sizes. The seed -3 must be refused, not wrapped round to a
// huge unsigned number. "1024" lacks a height, "0x768" has width 0, and "800x600x2" has a part too
// many.
TEST(CommandLine, BadArgumentsGiveAMessageAndNonZeroStatus) {
    const std::vector<std::vector<std::string>> bad = {{"--level", "0"},
                                                       {"--level", "x"},
                                                       {"--seed", "-3"},
                                                       {"--speed", "-1"},
                                                       {"save"},
                                                       {"save", "wipe"},
                                                       {"frobnicate"},
                                                       {"--unknown"},
                                                       {"play", "extra"},
                                                       {"--window-size", "1024"},
                                                       {"--window-size", "0x768"},
                                                       {"--window-size", "800x600x2"}};
    for (const auto& args : bad) {
        engine::Result<app::Options> r = app::ParseCommandLine(args);
        EXPECT_FALSE(r.Ok()) << args[0];
        // Whatever the fault, the message carries the program's name.
        EXPECT_NE(r.Error().find("mission-fps"), std::string::npos) << r.Error();
    }
}

// Help arrives as a successful parse with its own command, and the text to show travels in
// helpText.
TEST(CommandLine, HelpListsEveryCommand) {
    engine::Result<app::Options> r = app::ParseCommandLine({"--help"});
    ASSERT_TRUE(r.Ok()) << "asking for help is no error";
    EXPECT_EQ(r.Value().command, app::Options::Command::Help);
    for (const char* word : {"--headless", "--level", "--seed", "--data-dir", "--speed", "save", "show",
                             "reset", "validate", "notifications"})
        EXPECT_NE(r.Value().helpText.find(word), std::string::npos) << word;
}

// XDG_DATA_HOME takes precedence; without it the folder falls back to .local/share under HOME. The
// variable has to be unset before the second check, or the fallback would not be reached.
TEST(CommandLine, DataDirFollowsXdgDataHome) {
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(app::DefaultDataDir(), "/tmp/xdg-test/mission-fps");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(app::DefaultDataDir(), "/home/player/.local/share/mission-fps");
}

}  // namespace
