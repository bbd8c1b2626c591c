/*
 * Turns the program's argument list into one checked Options value, or into an error message to
 * print. ParseCommandLine declares the options to CLI11, which writes parsed values straight into
 * local variables and into Options. After the parse it derives the command from the subcommand
 * that was seen, refuses options that contradict --replay, and resolves the data and content
 * folders. Folder defaults come from the environment first and then from fixed fallbacks. Help is
 * an ordinary result that carries its text, not a failure.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

namespace app {

// A variable that is set but empty counts as unset, so an empty XDG_DATA_HOME falls through to
// HOME instead of giving "/mission-fps" at the root of the disk. With neither variable the folder
// is relative to the working directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/mission-fps";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mission-fps";
    return "./mission-fps-data";
}

namespace {
// The fallback is fixed when the program is built; MISSION_FPS_CONTENT overrides it at run time
// unless it is empty.
std::string DefaultContentDir() {
    if (const char* env = std::getenv("MISSION_FPS_CONTENT"); env && *env) return env;
    return MFPS_DEFAULT_CONTENT_DIR;
}
}  // namespace

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
    CLI::App cli{
        "mission-fps: a mission-based first-person shooter.\n"
        "Without a command it plays: in a window when there is a display, otherwise headless\n"
        "with the autopilot, printing what happens.",
        "mission-fps"};
    // No subcommand is allowed, because the bare program means play; more than one is refused.
    cli.require_subcommand(0, 1);

    // CLI11 keeps references to these variables and writes to them during the parse, so they must
    // stay alive until cli.parse returns. A variable whose option is not given keeps its initial
    // value.
    Options o;
    std::string dataDir, contentDir;
    // 0 lies outside the range 1 to 1000 that --level accepts, so it can stand for "not given"
    // when o.level is filled below.
    int level = 0;
    std::string difficulty, windowSize;
    std::vector<CLI::Option*> fromRecording;  // options a replay takes from its recording
    std::vector<CLI::Option*> recordOpts;
    auto addDataDir = [&](CLI::App* app) {
        app->add_option("--data-dir", dataDir,
                        "Folder of the saved progress (default: $XDG_DATA_HOME/mission-fps)");
    };
    // Runs twice, for the bare program and for "play", so "--level 3" and "play --level 3" set the
    // same variable. Both runs append to the two lists, which therefore cover either spelling. A
    // new option whose value a recording fixes must be pushed to fromRecording, or --replay will
    // not refuse it.
    auto addPlayOptions = [&](CLI::App* app) {
        app->add_flag("--headless", o.headless,
                      "Play without a window, with the autopilot, printing what happens");
        fromRecording.push_back(
            app->add_option("--level", level,
                            "Level to play, one-based (default: the furthest level reached)")
                ->check(CLI::Range(1, 1000)));
        fromRecording.push_back(
            app->add_option("--seed", o.seed, "Seed of the game's random numbers (same seed, same game)")
                ->check(CLI::NonNegativeNumber));
        app->add_option("--speed", o.speed, "Pace: 0 runs as fast as possible, X runs at X times real time")
            ->check(CLI::Range(0.0, 100.0));
        app->add_option("--seconds", o.seconds, "Stop after this many seconds of game time (0: the default)")
            ->check(CLI::Range(0.0, 36000.0));
        app->add_option("--screenshot", o.screenshot, "Window: write a PNG of the last frame to FILE");
        app->add_option("--frames", o.frames, "Window: render this many frames, then stop (0: until closed)")
            ->check(CLI::Range(0, 1000000));
        fromRecording.push_back(
            app->add_option("--levels", o.levels,
                            "Headless from the main menu: levels to play through (default 1)")
                ->check(CLI::Range(1, 1000)));
        recordOpts.push_back(
            app->add_option("--record", o.record,
                            "Write the run's seed, content, inputs per frame and state hashes to FILE"));
        app->add_option(
            "--replay", o.replay,
            "Play the run recorded in FILE again (headless or in the window) and compare its state hashes");
        app->add_flag("--hash", o.hash, "Print the state hash at every second of game time");
        app->add_option("--promo-url", o.promoUrl,
                        "Address of the cross-promotion data file (http or https)");
        fromRecording.push_back(app->add_flag(
            "--offline", o.offline, "Play without a network: adverts never fill, downloads fail at once"));
        fromRecording.push_back(
            app->add_option("--difficulty", difficulty,
                            "Enemy difficulty, kept as the player's setting: recruit, regular or veteran")
                ->check(CLI::Validator(
                    [](std::string& value) -> std::string {
                        // A CLI11 check returns an empty string to accept the value and the
                        // message to show to refuse it.
                        if (state::ParseDifficulty(value)) return {};
                        return "'" + value + "' is not a difficulty (recruit, regular or veteran)";
                    },
                    "recruit|regular|veteran", "difficulty")));
        app->add_flag("--gles", o.gles, "Window: draw through an OpenGL ES 3.0 context, as a phone does");
        app->add_option("--window-size", windowSize, "Window: its size, WIDTHxHEIGHT (default 1280x720)")
            ->check(CLI::Validator(
                [](std::string& value) -> std::string {
                    int w = 0, h = 0;
                    char x = 0, rest = 0;
                    // The last %c catches leftovers: "1280x720" converts 3 fields and passes,
                    // "1280x720p" converts 4 and "1280" just 1, so both are refused.
                    if (std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 ||
                        (x != 'x' && x != 'X') || w < 1 || h < 1 || w > 16384 || h > 16384)
                        return "'" + value +
                               "' is not a window size (WIDTHxHEIGHT, 1 to 16384 pixels a side)";
                    return {};
                },
                "WIDTHxHEIGHT", "window size"));
        addDataDir(app);
        app->add_option("--content", contentDir, "Content folder (default: the game's own content)");
    };
    addPlayOptions(&cli);

    CLI::App* play = cli.add_subcommand("play", "Play the game (the default command)");
    addPlayOptions(play);

    CLI::App* save = cli.add_subcommand("save", "Show or reset the saved progress");
    // Exactly one of show and reset is required, which lets the choice of command below read "not
    // show" as reset.
    save->require_subcommand(1);
    CLI::App* show = save->add_subcommand("show", "Print every saved setting and the progress");
    show->add_flag("--json", o.json, "Print one JSON object of the stored keys and values");
    addDataDir(show);
    CLI::App* reset = save->add_subcommand("reset", "Clear the saved progress");
    addDataDir(reset);

    CLI::App* validate =
        cli.add_subcommand("validate", "Check the content and name every offence with its file");
    validate->add_option("DIR", o.validateDir, "Content folder to check (default: the game's own content)");

    CLI::App* notifications = cli.add_subcommand("notifications", "List the pending local notifications");
    addDataDir(notifications);

    CLI::App* balance = cli.add_subcommand(
        "balance",
        "Play many missions with the autopilot in parallel and print a table per level and weapon");
    BalanceArgs& b = o.balance;
    // A list of level numbers, unlike play's --levels, which is a count. "1,3,5" is split at the
    // commas into three entries, and the range is checked entry by entry.
    balance->add_option("--levels", b.levels, "Levels to play, one-based, comma separated (default: all)")
        ->delimiter(',')
        ->check(CLI::Range(1, 1000));
    balance->add_option("--weapons", b.weapons, "Weapons by name, comma separated (default: all)")
        ->delimiter(',');
    balance->add_option("--seeds", b.seeds, "Missions per level and weapon, one per seed (default 20)")
        ->check(CLI::Range(1, 100000));
    balance->add_option("--first-seed", b.firstSeed, "First seed of the range (default 1)")
        ->check(CLI::NonNegativeNumber);
    // The check compares without regard to case but does not rewrite the text, so "Expert" is
    // accepted and reaches b.skill as typed. The same holds for --difficulty and --tactics below.
    balance
        ->add_option("--skill", b.skill, "novice, average (default), expert, or machine (the headless pilot)")
        ->check(CLI::IsMember({"novice", "average", "expert", "machine"}, CLI::ignore_case));
    balance->add_option("--difficulty", b.difficulty, "recruit, regular (default) or veteran")
        ->check(CLI::IsMember({"recruit", "regular", "veteran"}, CLI::ignore_case));
    balance->add_option("--tactics", b.tactics, "Soldiers' tactics: as-shipped (default), on or off")
        ->check(CLI::IsMember({"as-shipped", "on", "off"}, CLI::ignore_case));
    balance->add_option("--threads", b.threads, "Missions played at once (default: one per core)")
        ->check(CLI::Range(0, 1024));
    balance->add_option("--seconds", b.seconds, "Game seconds a mission may last (default 600)")
        ->check(CLI::Range(1.0, 36000.0));
    balance->add_flag("--json", o.json, "Print one JSON document of the rows and every mission");
    balance->add_flag("--markdown", b.markdown, "Print the table in Markdown");
    balance->add_option("--svg", b.svg, "Also write a chart of the clear rates to FILE");
    balance->add_option("--content", contentDir, "Content folder (default: the game's own content)");

    using Result = engine::Result<Options>;
    // CLI11's vector overload wants the arguments last first and consumes them from the back. It
    // expects no program name, so args must begin with the first real argument.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first, or --help would
        // end as a failure. A fresh Options leaves behind whatever was parsed before --help was
        // met.
        Options help;
        help.command = Options::Command::Help;
        help.helpText = cli.help("", CLI::AppFormatMode::All);
        return help;
    } catch (const CLI::ParseError& e) {
        return Result::Fail(std::string("mission-fps: ") + e.what() +
                            "\nRun 'mission-fps --help' for the command line.");
    }

    // An App tests true once its name was seen on the command line. At most one of these was, so
    // the order of the tests does not matter, and "play" shares the last branch with no command at
    // all.
    if (*save) {
        o.command = *show ? Options::Command::SaveShow : Options::Command::SaveReset;
    } else if (*validate) {
        o.command = Options::Command::Validate;
    } else if (*notifications) {
        o.command = Options::Command::Notifications;
    } else if (*balance) {
        o.command = Options::Command::Balance;
    } else {
        o.command = Options::Command::Play;
    }
    // count() tells whether an option was typed, which its value cannot: "--replay FILE --seed 1"
    // is refused although 1 is also the default seed. With several clashes one is named, --record
    // before the others.
    if (!o.replay.empty()) {
        std::string clash;
        for (const CLI::Option* opt : recordOpts)
            if (opt->count()) clash = "--record";
        for (const CLI::Option* opt : fromRecording)
            if (opt->count() && clash.empty()) clash = opt->get_name();
        if (!clash.empty())
            return Result::Fail(
                "mission-fps: --replay takes the seed, the level, the difficulty and the network from its "
                "recording and records nothing; drop " +
                clash + "\nRun 'mission-fps --help' for the command line.");
    }
    // Without --level the optional stays empty, which keeps "not given" apart from level 1.
    if (level > 0) o.level = level;
    if (!difficulty.empty()) o.difficulty = state::ParseDifficulty(difficulty);
    // The check has already accepted this text, so a plain second read is enough. Without the
    // option the size stays 1280x720.
    if (!windowSize.empty()) {
        char x = 0;
        std::sscanf(windowSize.c_str(), "%d%c%d", &o.windowWidth, &x, &o.windowHeight);
    }
    o.dataDir = dataDir.empty() ? DefaultDataDir() : dataDir;
    o.contentDir = contentDir.empty() ? DefaultContentDir() : contentDir;
    // Needs contentDir resolved first. The validate command has no --content of its own, but one
    // given before it, as in "--content DIR validate", takes effect here.
    if (o.command == Options::Command::Validate && o.validateDir.empty()) o.validateDir = o.contentDir;
    return o;
}

}  // namespace app
