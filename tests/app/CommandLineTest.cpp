#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Command = app::Options::Command;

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
        app::ParseResult r = app::ParseCommandLine(c.args);
        ASSERT_TRUE(r.options.has_value()) << r.output;
        EXPECT_EQ(r.options->command, c.command);
    }
}

TEST(CommandLine, PlayOptionsAreRead) {
    app::ParseResult r = app::ParseCommandLine(
        {"play", "--headless", "--level", "2", "--seed", "42", "--data-dir", "/tmp/d", "--speed", "1.5"});
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->level, 2);
    EXPECT_EQ(r.options->seed, 42u);
    EXPECT_EQ(r.options->dataDir, "/tmp/d");
    EXPECT_DOUBLE_EQ(r.options->speed, 1.5);
    EXPECT_FALSE(r.options->gles);
    EXPECT_EQ(r.options->windowWidth, 1280);

    app::ParseResult window = app::ParseCommandLine({"play", "--gles", "--window-size", "1024x768"});
    ASSERT_TRUE(window.options) << window.output;
    EXPECT_TRUE(window.options->gles);
    EXPECT_EQ(window.options->windowWidth, 1024);
    EXPECT_EQ(window.options->windowHeight, 768);

    app::ParseResult json = app::ParseCommandLine({"save", "show", "--json"});
    ASSERT_TRUE(json.options);
    EXPECT_TRUE(json.options->json);
    app::ParseResult dir = app::ParseCommandLine({"validate", "elsewhere"});
    ASSERT_TRUE(dir.options);
    EXPECT_EQ(dir.options->validateDir, "elsewhere");
}

TEST(CommandLine, DifficultyIsNamedInAnyCaseAndABadOneIsNamedInTheError) {
    const std::pair<const char*, state::Difficulty> good[] = {{"recruit", state::Difficulty::Recruit},
                                                              {"Regular", state::Difficulty::Regular},
                                                              {"VETERAN", state::Difficulty::Veteran}};
    for (const auto& [name, want] : good) {
        app::ParseResult r = app::ParseCommandLine({"play", "--headless", "--difficulty", name});
        ASSERT_TRUE(r.options) << r.output;
        EXPECT_EQ(r.options->difficulty, want) << name;
    }
    EXPECT_FALSE(app::ParseCommandLine({"--headless"}).options->difficulty);

    app::ParseResult bad = app::ParseCommandLine({"--headless", "--difficulty", "nightmare"});
    EXPECT_FALSE(bad.options);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("'nightmare' is not a difficulty (recruit, regular or veteran)"),
              std::string::npos)
        << bad.output;
    // A replay plays on the difficulty it was recorded with.
    app::ParseResult replay = app::ParseCommandLine({"--replay", "run.rec", "--difficulty", "veteran"});
    EXPECT_FALSE(replay.options);
    EXPECT_NE(replay.output.find("drop --difficulty"), std::string::npos) << replay.output;
}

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
        app::ParseResult r = app::ParseCommandLine(args);
        EXPECT_FALSE(r.options.has_value()) << args[0];
        EXPECT_NE(r.exitCode, 0) << args[0];
        EXPECT_NE(r.output.find("mission-fps"), std::string::npos) << r.output;
    }
}

TEST(CommandLine, HelpListsEveryCommand) {
    app::ParseResult r = app::ParseCommandLine({"--help"});
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"--headless", "--level", "--seed", "--data-dir", "--speed", "save", "show",
                             "reset", "validate", "notifications"})
        EXPECT_NE(r.output.find(word), std::string::npos) << word;
}

TEST(CommandLine, DataDirFollowsXdgDataHome) {
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(app::DefaultDataDir(), "/tmp/xdg-test/mission-fps");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(app::DefaultDataDir(), "/home/player/.local/share/mission-fps");
}

}  // namespace
