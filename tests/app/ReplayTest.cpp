// Recording and replaying runs through the executable, as a player does, and the recording file's
// reader on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/CommandLine.h"
#include "app/Platform.h"
#include "app/Recording.h"
#include "mission/Controls.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/kit/InputLocks.h"
#include "platform/ui/EventSystem.h"
#include "state/LevelLoader.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace {

// Plays the game as a child process, captures what it prints, and checks that a recording of a run
// gives the same results when it is played back. Game() builds the shell command and returns the
// exit code and both output streams, which the Replay tests compare between the recording run and
// the replay. The recording file is what links the two runs, so the first must have finished
// before the second starts or a test edits the file. The later tests work in process instead: they
// feed the command line parser, listen to the input tap of a live world, and pass recordings
// through the writer and the parser.
struct GameRun {
    // Stays -1 when the child gave no exit code, a value that matches none of the codes the tests
    // expect (0, 1 and 2).
    int rc = -1;
    std::string out, err;
};

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, the same as an empty file, so callers have to check the content or the exit code.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs the game with `args` (shell words), standard output and error kept apart.
GameRun Game(const testsupport::TempDir& dir, const std::string& args) {
    // Both names are the same for each call with one TempDir, so a second run overwrites the first
    // run's output. That is why the text is read into the result before returning.
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    // The display variables are removed so that the child does not pick up the desktop of whoever
    // runs the tests. Paths added here are in single quotes, but `args` goes in as it is: callers
    // quote their own paths.
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '") +
                            MFPS_GAME_EXE + "' " + args + " > '" + out + "' 2> '" + err + "'";
    // On POSIX this is a wait status and not the exit code itself: a child that exits with 1 comes
    // back as 256. WEXITSTATUS has a meaning only after WIFEXITED has said yes.
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// A final newline adds no empty line at the end: "a\nb\n" gives two lines. Empty text gives an
// empty vector, so check before calling back().
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The search goes on one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Replay, EveryShippedLevelPlayedByTheAutopilotReplaysToTheSameTranscriptAndHashes) {
    testsupport::TempDir dir("replay-levels");
    int levels = 0;
    // The number of levels is not written down here: the loop asks for the next one until the game
    // says there is none, with 50 as the upper bound.
    for (int level = 1; level <= 50; ++level) {
        const std::string rec = dir.File("level" + std::to_string(level) + ".rec");
        const GameRun recorded =
            Game(dir, "play --headless --hash --seed 7 --level " + std::to_string(level) + " --data-dir '" +
                          dir.File("data" + std::to_string(level)) + "' --record '" + rec + "'");
        // Both the code and the message are needed. Exit code 2 has other causes as well, and
        // those must reach the assertion below instead of ending the loop as if the levels had run
        // out.
        if (recorded.rc == 2 && recorded.err.find("there is no level") != std::string::npos) break;
        ASSERT_EQ(recorded.rc, 0) << recorded.err;
        ++levels;
        // Cleared or failed (the later levels want better weapons than the pistol), the result counted up.
        EXPECT_NE(recorded.out.find("coins stored: "), std::string::npos) << "level " << level << "\n"
                                                                          << recorded.out;
        EXPECT_GT(Count(recorded.out, "state at "), 10) << "a hash every second and at the end";

        // No seed, level or data folder is passed, as the recording supplies them. --hash is
        // repeated so that the hash lines are printed again and the two outputs can be compared
        // whole.
        const GameRun replayed = Game(dir, "play --headless --hash --replay '" + rec + "'");
        EXPECT_EQ(replayed.rc, 0) << "level " << level << ": " << replayed.err;
        EXPECT_NE(replayed.err.find("the game matches the recording"), std::string::npos) << replayed.err;
        EXPECT_EQ(replayed.out, recorded.out) << "level " << level;
    }
    // Without this the test would pass even if the very first level were reported as not there.
    EXPECT_GE(levels, 5);
}

TEST(Replay, ARunPlayedByHandInTheRealWindowReplaysHeadlessToItsHashes) {
    // Made by scripts/record-window-replay: play-window clicked, dragged and typed in the window of
    // level 1 under a virtual display, with --record; it ends by leaving the game from the main menu.
    const std::string rec = MFPS_SOURCE_DIR "/tests/fixtures/replays/window-level1.rec";
    // The fixture is checked first: if it were replaced by a run lacking one of these kinds of
    // input, the replay could still succeed while testing much less. In an input line the frame
    // number comes first, hence the blank before each word.
    const std::string text = Slurp(rec);
    for (const char* what :
         {" frame-time ", " key down ", " pointer down 0 ", " pointer move 0 ", " look ", " screen 1280 720"})
        EXPECT_NE(text.find(what), std::string::npos) << "a window run by hand has '" << what << "'";
    testsupport::TempDir dir("replay-window");
    const GameRun replayed = Game(dir, "play --headless --replay '" + rec + "'");
    EXPECT_EQ(replayed.rc, 0) << replayed.err
                              << "\nIf the rules or content changed on purpose, record it again with "
                                 "scripts/record-window-replay and say why in the commit.";
    EXPECT_NE(replayed.err.find("the game matches the recording"), std::string::npos) << replayed.err;
    // Shows that the replay got as far as the mission, and did not merely match hashes in the
    // menu.
    EXPECT_NE(replayed.out.find("mission Level1"), std::string::npos) << replayed.out;
}

TEST(Replay, TheTourThroughTheMenusReplaysToTheSameHashesWithoutItsPilot) {
    testsupport::TempDir dir("replay-tour");
    const std::string rec = dir.File("tour.rec");
    // With no --level the run starts at the main menu, which the "start menu" entry in the file
    // confirms below.
    const GameRun recorded =
        Game(dir, "play --headless --seed 3 --data-dir '" + dir.File("data") + "' --record '" + rec + "'");
    ASSERT_EQ(recorded.rc, 0) << recorded.err;
    const std::string text = Slurp(rec);
    EXPECT_NE(text.find("start menu"), std::string::npos);
    EXPECT_NE(text.find(" pointer press "), std::string::npos) << "the pilot's button presses are recorded";

    const GameRun replayed = Game(dir, "play --headless --replay '" + rec + "'");
    EXPECT_EQ(replayed.rc, 0) << replayed.err;
    EXPECT_NE(replayed.err.find("the game matches the recording"), std::string::npos) << replayed.err;
    // The game's own lines come out again; the pilot's narration does not.
    for (const char* line : {"mission cleared", "coins stored: "})
        EXPECT_NE(replayed.out.find(line), std::string::npos) << line << "\n" << replayed.out;
    // The pilot does not run in a replay; its presses come from the file. Its own lines are
    // therefore absent, and the two outputs cannot be compared whole as they are for the levels.
    EXPECT_EQ(replayed.out.find("main menu: play"), std::string::npos);
    const std::vector<std::string> a = Lines(recorded.out), b = Lines(replayed.out);
    // back() on an empty vector is undefined, so both must be asserted before the last lines are
    // compared.
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a.back(), b.back()) << "the same end state";
}

TEST(Replay, AChangedInputIsFoundAtTheFirstSecondItChangesTheGame) {
    testsupport::TempDir dir("replay-tamper");
    const std::string rec = dir.File("level.rec");
    ASSERT_EQ(
        Game(dir, "play --headless --level 1 --data-dir '" + dir.File("data") + "' --record '" + rec + "'")
            .rc,
        0);

    // Turn one of the autopilot's drags the other way, half-way through the run.
    std::vector<std::string> lines = Lines(Slurp(rec));
    // The groups are the frame, the two look amounts and the rest of the line, which is carried
    // over unread so that the path and an optional source word survive the edit.
    const std::regex look(R"(^(\d+) look (\S+) (\S+) (.*)$)");
    long long changedFrame = -1;
    // Starting in the second half leaves a stretch of untouched seconds before the change, so the
    // replay has to match for a while and then differ. The loop ends at the first line it alters.
    for (std::size_t i = lines.size() / 2; i < lines.size() && changedFrame < 0; ++i) {
        std::smatch m;
        if (std::regex_match(lines[i], m, look) && std::stof(m[2].str()) != 0.0f) {
            changedFrame = std::stoll(m[1].str());
            // The sign is turned and 5 more is taken off: a drag of 2 becomes -7, and one of -10
            // becomes 5.
            lines[i] = m[1].str() + " look " + std::to_string(-std::stof(m[2].str()) - 5.0f) + " " +
                       m[3].str() + " " + m[4].str();
        }
    }
    // Still -1 if the second half held no drag with a sideways part, in which case nothing was
    // changed and the rest would prove nothing.
    ASSERT_GT(changedFrame, 0);
    // The yaw is in the hash: the first hash at or after the changed frame differs.
    int expectedSecond = -1;
    const std::regex hash(R"(^hash (\d+) (\d+) \S+$)");
    // Takes the second from the first hash line whose frame is not before the change. With hashes
    // at frame 120 for second 2 and frame 180 for second 3, a change at frame 130 gives 3.
    for (const std::string& l : lines) {
        std::smatch m;
        if (expectedSecond < 0 && std::regex_match(l, m, hash) && std::stoll(m[2].str()) >= changedFrame)
            expectedSecond = std::stoi(m[1].str());
    }
    ASSERT_GT(expectedSecond, 0);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the game opens the file. Lines() dropped the newlines, so they are put back here.
    std::ofstream(dir.File("changed.rec"), std::ios::binary) << [&] {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }();

    const GameRun replayed = Game(dir, "play --headless --replay '" + dir.File("changed.rec") + "'");
    // A replay that runs but differs ends with 1, while a recording that is refused before playing
    // ends with 2.
    EXPECT_EQ(replayed.rc, 1);
    EXPECT_NE(
        replayed.err.find("differs from the recording from second " + std::to_string(expectedSecond) + " on"),
        std::string::npos)
        << "changed frame " << changedFrame << ": " << replayed.err;
}

TEST(Replay, StartsFromTheRecordedSavedProgressAndLeavesThePlayersOwnAlone) {
    testsupport::TempDir dir("replay-save");
    const std::string data = dir.File("data");
    // The coin totals the two runs stored, whatever the level pays.
    auto stored = [](const std::string& out) {
        // The result is empty when the line is not in the output. std::stoi throws on an empty
        // string, so the first run's total is asserted before it is turned into a number.
        std::smatch m;
        return std::regex_search(out, m, std::regex(R"(coins stored: (\d+))")) ? m[1].str() : std::string();
    };
    const GameRun first = Game(dir, "play --headless --level 1 --data-dir '" + data + "'");
    ASSERT_EQ(first.rc, 0);
    ASSERT_NE(stored(first.out), "") << first.out;
    const std::string rec = dir.File("second.rec");
    // Uses the same data folder as the first run, so it starts with those coins already saved, and
    // that starting state is what goes into the recording.
    const GameRun second =
        Game(dir, "play --headless --level 1 --data-dir '" + data + "' --record '" + rec + "'");
    ASSERT_EQ(second.rc, 0);
    ASSERT_GT(std::stoi(stored(second.out)), std::stoi(stored(first.out))) << second.out;
    // The blank after the number ends it, so a total of 20 does not match an entry of 200.
    EXPECT_NE(Slurp(rec).find("save int " + stored(first.out) + " "), std::string::npos)
        << "the coins of the first run";
    // Taken after both runs and before the replay, so that the comparison at the end shows only
    // what the replay did to the saved progress.
    const GameRun before = Game(dir, "save show --data-dir '" + data + "'");

    const GameRun replayed = Game(dir, "play --headless --replay '" + rec + "'");
    EXPECT_EQ(replayed.rc, 0) << replayed.err;
    // The second run's total comes out only if the replay starts from the coins saved in the
    // recording. From empty progress it would lack the first run's coins, and from the present
    // save it would count the second run's twice.
    EXPECT_NE(replayed.out.find("coins stored: " + stored(second.out)), std::string::npos) << replayed.out;
    EXPECT_EQ(Game(dir, "save show --data-dir '" + data + "'").out, before.out);
}

TEST(Replay, ARecordingOfOtherContentOrAnotherVersionIsRefusedWithTheReason) {
    testsupport::TempDir dir("replay-refused");
    const std::string rec = dir.File("level.rec");
    ASSERT_EQ(Game(dir, "play --headless --level 1 --seconds 3 --data-dir '" + dir.File("data") +
                            "' --record '" + rec + "'")
                  .rc,
              0);
    const std::string text = Slurp(rec);
    // Replaces the first occurrence. If the text is not found, the test is marked as failed and
    // the copy is returned unchanged, since replace() throws for a position past the end.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string s = text;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // The +1 steps over the newline that anchors the search. The 24 characters are "content " (8)
    // and the hash (16 hexadecimal digits).
    const std::string content = text.substr(text.find("\ncontent ") + 1, 24);
    struct Case {
        std::string name, recording, extra, reason;
    } cases[] = {
        {"other version", edited("\ngame 0.1.0\n", "\ngame 0.0.9\n"), "",
         "recorded by version 0.0.9 of the game; this is version 0.1.0"},
        {"other content hash", edited(content, "content 0123456789abcdef"), "",
         "recorded on other content (content 0123456789abcdef"},
        {"other content folder", text, " --content '" MFPS_SOURCE_DIR "/tests/fixtures/demo'",
         "recorded on other content"},
    };
    for (const Case& c : cases) {
        dir.Write("case.rec", c.recording);
        // `extra` is joined straight on to the command, so a case that uses it begins it with a
        // blank.
        const GameRun r = Game(dir, "play --headless --replay '" + dir.File("case.rec") + "'" + c.extra);
        EXPECT_EQ(r.rc, 2) << c.name;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name << ": nothing is played";
    }
}

TEST(Replay, TheReplayTakesSeedAndLevelFromItsRecordingAndRecordsNothing) {
    for (const char* clash : {"--seed", "--level", "--levels", "--record", "--offline"}) {
        std::vector<std::string> args{"play", "--replay", "a.rec", clash};
        // --offline is a plain switch. The others take a value, and without one the parser could
        // refuse them for that reason and not for the clash with --replay.
        if (std::string(clash) != "--offline") args.push_back("2");
        const engine::Result<app::Options> r = app::ParseCommandLine(args);
        EXPECT_FALSE(r.Ok()) << clash;
        EXPECT_NE(r.Error().find(std::string("drop ") + clash), std::string::npos) << r.Error();
    }
    // --hash and --headless change only how the run is shown, so they remain allowed beside
    // --replay.
    const engine::Result<app::Options> ok =
        app::ParseCommandLine({"play", "--replay", "a.rec", "--hash", "--headless"});
    ASSERT_TRUE(ok.Ok()) << ok.Error();
    EXPECT_EQ(ok.Value().replay, "a.rec");
    EXPECT_TRUE(ok.Value().hash);
}

// ---------------------------------------------------------------- the entry points

TEST(InputTap, AButtonPressedOnScreenIsHeardOnceAsThePointerAndACallFromOutsideAsATouch) {
    testsupport::TempDir dir("input-tap");
    engine::World world;
    world.log.SetEcho(false);
    app::RegisterAllTypes(world);
    world.SetContentRoot(MFPS_SOURCE_DIR "/content");
    app::InstallPlatform(world, dir.File("data"), 7);
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow(0)));
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    ASSERT_TRUE(loader);
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow(loader->firstLevelIndex)));
    // The privacy question is answered by the headless tapper; then the start cover lifts and the
    // briefing comes up: tap it away.
    ui::EventSystem& es = ui::EventSystem::Of(world);
    bool briefed = false;
    // Waits at most 60 times 0.25 seconds, 15 seconds of game time, and stops as soon as the
    // popup's button is there to click.
    for (int i = 0; i < 60 && !briefed; ++i) {
        world.RunSeconds(0.25);
        if (world.Find("/Popup/Panel/PositiveBtn")) {
            es.ClickPath("/Popup/Panel/PositiveBtn");
            world.RunFrames(5);
            briefed = true;
        }
    }
    ASSERT_TRUE(briefed) << "no briefing came up";
    auto* controls = world.FindObjectOfType<mission::Controls>();
    ASSERT_TRUE(controls);

    std::vector<std::string> heard;
    // Installed only now, so the clicks that led through the popups are not in `heard`. The sink
    // holds references to `heard` and `world`.
    world.input.tap.SetSink([&](const engine::TappedInput& in) {
        heard.push_back(std::to_string(world.time.FrameCount()) + " " + app::InputText(in));
    });
    // Read before Step(), because both inputs are given in this frame and their entries must carry
    // its number.
    const std::string frame = std::to_string(world.time.FrameCount());
    es.PressPath("/Controls/FireBtn", 3);
    world.input.Press(engine::Key::R);
    world.Step();
    EXPECT_TRUE(controls->FireBtnHeld()) << "the press reached the button's bound method";
    // Compares the whole list, so a third entry for the button's bound method would fail the test,
    // as would the two inputs in the other order.
    EXPECT_EQ(heard,
              (std::vector<std::string>{frame + " pointer press 3 /Controls/FireBtn", frame + " key down R"}))
        << "the bound method the dispatch called is not input of its own";

    heard.clear();
    const std::string later = std::to_string(world.time.FrameCount());
    // Called directly, with no pointer event behind them. The tap therefore reports them as
    // touches, under the path of the object that holds the controls and not that of a button.
    controls->ReloadBtn_OnPinterDown();
    controls->ReloadBtn_OnPointerUp();
    EXPECT_EQ(heard, (std::vector<std::string>{later + " touch reload-down " + controls->gameObject().Path(),
                                               later + " touch reload-up " + controls->gameObject().Path()}));
    // `heard` is declared after `world` and so is destroyed first. Clearing the sink keeps the
    // world from holding a reference to a dead vector while it is torn down.
    world.input.tap.SetSink({});
}

// ---------------------------------------------------------------- the file

TEST(RecordingFile, WhatIsWrittenReadsBackExactly) {
    testsupport::TempDir dir("recording-file");
    app::Recording r;
    r.game = "0.1.0";
    // The leading zero checks that the hash is written with its full 16 digits, which the parser
    // insists on.
    r.content = 0x0123456789abcdefull;
    // The largest 64-bit unsigned value, which a reader going through a signed type would not
    // bring back.
    r.seed = 18446744073709551615ull;
    r.start = {app::RecordedStart::Kind::Scene, 3};
    r.step = 1.0 / 60.0;
    r.window = true;
    r.offline = true;
    // Covers a key with a blank in it, a float that has no exact decimal form, and an empty key
    // with a negative number.
    r.save = {{"Coins", false, 200, 200.0f}, {"aim sensitivity", true, 0, 0.1f}, {"", false, -7, -7.0f}};
    {
        // The inner block destroys the writer, which `opened` owns, before the file is read back.
        // `w` only borrows it and must not be used outside the block.
        auto opened = app::RecordingWriter::Open(dir.File("r.rec"), r);
        ASSERT_TRUE(opened) << opened.Error();
        app::RecordingWriter* w = opened.Value().get();
        using S = engine::TappedInput::Source;
        // The frames are given out of order on purpose, 5 before 4, so that the sorting on reading
        // has something to do.
        w->Input({5, {S::Look, 0, 0, 0.1f, -1.0f / 3.0f, "/FPS Player/Look Pivot", false}});
        w->Input({5, {S::Look, int(kit::LookSource::Touch), 0, 2.0f, 0.0f, "/FPS Player/Look Pivot", false}});
        w->Input({4, {S::Pointer, 4, 9, 0.0f, 0.0f, "/Popup/Panel/Positive Btn", true}});
        w->Input({4, {S::Pointer, 0, 1, 1700.25f, 220.0f, "", true}});
        w->Input({4, {S::Key, int(engine::Key::LeftShift), 1, 0.0f, 0.0f, "", true}});
        w->Input({6, {S::Touch, 5, 0, 0.0f, 0.0f, "/Canvas/Controls", false}});
        w->Input({6, {S::Screen, 0, 0, 1280.0f, 720.0f, "", false}});
        w->Input({7, {S::Pause, 1, 0, 0.0f, 0.0f, "", false}});
        w->FrameTime(6, 0.017123456789);
        w->Hash({1, 60, 0xfedcba9876543210ull});
        w->End(70, 42);
        EXPECT_TRUE(w->Good());
    }
    const engine::Result<app::Recording> back = app::ReadRecording(dir.File("r.rec"));
    ASSERT_TRUE(back) << back.Error();
    const app::Recording& b = back.Value();
    EXPECT_EQ(b.game, r.game);
    EXPECT_EQ(b.content, r.content);
    EXPECT_EQ(b.seed, r.seed);
    EXPECT_EQ(b.start.kind, app::RecordedStart::Kind::Scene);
    EXPECT_EQ(b.start.number, 3);
    EXPECT_EQ(b.step, r.step);
    EXPECT_TRUE(b.window);
    EXPECT_TRUE(b.offline);
    ASSERT_EQ(b.save.size(), 3u);
    EXPECT_EQ(b.save[1].key, "aim sensitivity");
    EXPECT_EQ(b.save[1].floatValue, 0.1f);
    EXPECT_EQ(b.save[2].key, "");
    EXPECT_EQ(b.save[2].intValue, -7);
    // Sorted by frame, in arrival order within a frame.
    ASSERT_EQ(b.inputs.size(), 8u);
    std::vector<std::string> texts;
    for (const app::RecordedInput& i : b.inputs)
        texts.push_back(std::to_string(i.frame) + " " + app::InputText(i.input));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "4 pointer press 9 /Popup/Panel/Positive Btn", "4 pointer down 1 1700.25 220",
                         "4 key down LeftShift", "5 look 0.100000001 -0.333333343 /FPS Player/Look Pivot",
                         "5 look 2 0 touch /FPS Player/Look Pivot", "6 touch switch-up /Canvas/Controls",
                         "6 screen 1280 720", "7 pause on"}));
    // The three inputs of frame 4 come first, so index 3 is the first look and index 4 the one by
    // touch. Nine significant digits, as in -0.333333343, are enough to restore a float exactly.
    EXPECT_EQ(b.inputs[3].input.y, -1.0f / 3.0f) << "floats come back bit for bit";
    // InputText() does not show the queued flag, so the list of texts above would not notice if it
    // were lost.
    EXPECT_TRUE(b.inputs[1].input.queued);
    EXPECT_FALSE(b.inputs[3].input.queued);
    EXPECT_EQ(b.inputs[3].input.code, int(kit::LookSource::Script));
    EXPECT_EQ(b.inputs[4].input.code, int(kit::LookSource::Touch)) << "the look's source is kept";
    EXPECT_EQ(b.inputs[4].input.path, "/FPS Player/Look Pivot");
    ASSERT_EQ(b.frameTimes.size(), 1u);
    EXPECT_EQ(b.frameTimes[0].second, 0.017123456789);
    ASSERT_EQ(b.hashes.size(), 1u);
    EXPECT_EQ(b.hashes[0].hash, 0xfedcba9876543210ull);
    // The frame count is optional and is set only by an end line, so it is asserted before it is
    // dereferenced.
    ASSERT_TRUE(b.frames);
    EXPECT_EQ(*b.frames, 70);
    EXPECT_EQ(b.endHash, 42u);
}

TEST(RecordingFile, ABadFileIsRefusedNamingTheLineAndWhatIsWrong) {
    const std::string head =
        "mission-fps recording 1\ngame 0.1.0\ncontent 0123456789abcdef\nseed 1\nstart menu\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "r.rec:0: the file is empty"},
        {"hello\n", "r.rec:1: not a mission-fps recording"},
        {"mission-fps recording 2\n", "r.rec:1: recording format 2; this game reads format 1"},
        {"mission-fps recording 1\nseed 1\nstart menu\n", "r.rec:0: the header lacks the game's version"},
        {head + "content 12\n", "r.rec:6: the content hash is 16 hexadecimal digits"},
        {head + "start level 0\n", "r.rec:6: 'start level' needs a number of 1 or more"},
        {head + "0 key down F\n", "r.rec:6: frame 0 is before the first frame (1)"},
        {head + "3 key down Banana\n", "r.rec:6: no key is named 'Banana'"},
        {head + "3 pointer down 1 nan 4\n",
         "r.rec:6: a pointer down needs a screen point of two finite numbers"},
        {head + "3 pointer wiggle 1\n", "r.rec:6: no pointer event is named 'wiggle'"},
        {head + "3 look 1 2\n", "r.rec:6: a look needs the path of its input reader"},
        {head + "3 touch fire-down\n", "r.rec:6: a touch needs the path of its buttons"},
        {head + "3 screen 0 720\n", "r.rec:6: a screen size is 'screen WIDTH HEIGHT'"},
        {head + "3 frame-time -1\n", "r.rec:6: a frame time is 'frame-time SECONDS'"},
        {head + "3 jump\n", "r.rec:6: unknown input 'jump'"},
        {head + "save int 1.5 Coins\n", "r.rec:6: the saved value '1.5' is not an integer"},
        {head + "hash 1 70 0123456789abcdef\nend 60 0123456789abcdef\n",
         "hash of frame 70 after the last frame"},
        {head + "end 60 0123456789abcdef\n3 key down F\n", "r.rec:7: entries after the end line"},
        {head + "bogus\n", "r.rec:6: unknown entry 'bogus'"},
    };
    for (const Case& c : cases) {
        const engine::Result<app::Recording> r = app::ParseRecording(c.text, "r.rec");
        EXPECT_FALSE(r) << c.text;
        // Searches for a part of the message, because the entry about the hash of frame 70 gives
        // no line number.
        EXPECT_NE(r.Error().find(c.error), std::string::npos)
            << "got: " << r.Error() << "\nwanted: " << c.error;
    }
    EXPECT_EQ(app::ReadRecording("/nonexistent/r.rec").Error(), "/nonexistent/r.rec: cannot be read");
}

TEST(RecordingFile, ARunCutShortPlaysToItsLastFrameAndInputsAfterTheEndAreDropped) {
    const std::string head =
        "mission-fps recording 1\ngame 0.1.0\ncontent 0123456789abcdef\nseed 1\nstart menu\n";
    // There is no end line, so the frame count stays unset and the last frame is worked out from
    // the entries: the key at 75 lies beyond the hash at 60.
    const engine::Result<app::Recording> cut =
        app::ParseRecording(head + "hash 1 60 0123456789abcdef\n75 key down F\n", "r.rec");
    ASSERT_TRUE(cut) << cut.Error();
    EXPECT_FALSE(cut.Value().frames);
    EXPECT_EQ(cut.Value().LastFrame(), 75);
    // The end frame itself still counts: the key at 61 is kept and the one at 62 is dropped
    // without an error. A hash beyond the end is treated differently and makes the file invalid,
    // as the table of bad files shows.
    const engine::Result<app::Recording> ended =
        app::ParseRecording(head + "61 key up F\n62 key up Z\nend 61 0123456789abcdef\n", "r.rec");
    ASSERT_TRUE(ended) << ended.Error();
    ASSERT_EQ(ended.Value().inputs.size(), 1u) << "the key let go as the window closed never reached a frame";
    EXPECT_EQ(ended.Value().LastFrame(), 61);
}

}  // namespace
