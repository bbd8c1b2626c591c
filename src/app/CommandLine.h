#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "state/Difficulty.h"

namespace app {

/// `balance`: the table of many missions (app/Balance.h checks the names against the content).
struct BalanceArgs {
    std::vector<int> levels;           // one-based; empty: all
    std::vector<std::string> weapons;  // names; empty: all
    int seeds = 20;
    std::uint64_t firstSeed = 1;
    std::string skill = "average";
    std::string difficulty = "regular";
    std::string tactics = "as-shipped";
    int threads = 0;         // 0: one per core
    double seconds = 600.0;  // game seconds a mission may last
    bool markdown = false;
    std::string svg;  // write the clear-rate chart here
};

/// What the command line asked for, after parsing and checking.
struct Options {
    enum class Command { Play, SaveShow, SaveReset, Validate, Notifications, Balance, Help };
    Command command = Command::Play;
    bool headless = false;
    std::optional<int> level;  // one-based level number
    std::uint64_t seed = 1;
    std::string dataDir;      // resolved: --data-dir or the user's data folder
    std::string contentDir;   // resolved: --content, $MISSION_FPS_CONTENT or the built-in folder
    double speed = 0.0;       // 0: as fast as possible; X: paced at X times real time
    double seconds = 0.0;     // 0: the runner's default length
    bool json = false;        // save show --json
    std::string validateDir;  // validate [DIR]
    std::string screenshot;   // play: write a PNG of the last frame here
    int frames = 0;           // play: frames to render in the window (0: until closed)
    int levels = 1;           // play --headless from the main menu: how many levels to go through
    std::string promoUrl;     // play: address of the cross-promotion data file (empty: none)
    bool offline = false;     // play: no network (adverts never fill, downloads fail at once)
    std::string record;       // play --record FILE: write the run's inputs and state hashes here
    std::string replay;       // play --replay FILE: play a recording again and compare its hashes
    bool hash = false;        // play --hash: print the state hash at every second of game time
    /// play --difficulty: stored as the player's difficulty (as the Settings panel does) before the run.
    std::optional<state::Difficulty> difficulty;
    bool gles = false;       // play in the window: an OpenGL ES 3.0 context, as on a phone
    int windowWidth = 1280;  // play: the window's size asked for (--window-size WxH)
    int windowHeight = 720;
    BalanceArgs balance;   // balance
    std::string helpText;  // --help: the text to print
};

/// Parses `mission-fps [play] [--headless] [--level N] [--seed S] [--data-dir DIR] [--speed X]`,
/// `--record FILE`, `--replay FILE`, `--hash`, `save show|reset`, `validate [DIR]`, `notifications` and
/// `--help` (the command Help, its text in `helpText`). `--replay` takes the seed and the level from the
/// recording, so it refuses `--record`, `--seed`, `--level` and `--levels` beside it. Fails with the
/// message to print (the process exits with status 2) on a command line it refuses. Never exits the
/// process.
engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args);

/// The user's data folder: $XDG_DATA_HOME/mission-fps, else $HOME/.local/share/mission-fps.
std::string DefaultDataDir();

}  // namespace app
