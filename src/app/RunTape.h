#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Recording.h"
#include "app/StateHash.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Result.h"

namespace mission {
class LevelManager;
}

namespace app {

class MissionReporter;

/// Why a recording cannot be played on this game and content, or empty when it can.
std::string ReplayRefusal(const Recording& recording, const std::string& recordingPath,
                          const std::string& contentDir);

class ReplaySaveFolder;

/// What a `--replay` run plays: the recording, and a scratch folder holding the saved progress it
/// began with.
struct PreparedReplay {
    Recording recording;
    std::unique_ptr<ReplaySaveFolder> save;
};

/// Reads the recording named by `options.replay`, checks that this game and content can play it,
/// makes its save folder and points `options` at the recording's seed, network and that folder; or
/// one line saying why the file is bad, refused or the folder cannot be made.
engine::Result<PreparedReplay> PrepareReplay(Options& options);

/// The record, replay and state-hash side of one run (`--record`, `--replay`, `--hash`), beside
/// whatever plays it (the autopilot and the tour headless, a person in the window, or the recording).
///
/// Recording: every input the world's entry points report (InputTap) is written with the frame that
/// consumes it: a queued input (keys, pointer events) the next frame to start, an input that acts at
/// once (look, touch buttons, screen size, pause) the running frame, or the next one between frames.
/// The state hash is written at every whole second of game time and at the end.
///
/// Replaying: before each frame the inputs recorded for it are fed through the same entry points,
/// as the same calls, and the frame steps by the recorded time; the hashes are compared with the
/// recorded ones. The world's input tap is left alone, so nothing is recorded twice.
///
/// Printing (`--hash`): the hash at every whole second goes to `out` as it comes; the end hash is
/// printed by `Finish` in every case.
class RunTape {
public:
    struct Setup {
        std::string recordPath;             // --record FILE (empty: not recording)
        const Recording* replay = nullptr;  // --replay: the recording read (it must outlive the tape)
        std::string replayPath;             // its file, for messages
        bool printHashes = false;           // --hash
        /// Keep a mission reporter on every level scene that loads (replays and the window, whose
        /// players print no transcript of their own).
        bool report = false;
        RecordedStart start;     // recording: where the run begins
        std::string contentDir;  // recording: the content it plays
        std::uint64_t seed = 1;  // recording: the seed
        bool window = false;     // recording: played in the window
        bool offline = false;    // recording: --offline
        /// Recording: the saved progress the run began with, when taken before `Open` (the store's
        /// at `Open` otherwise).
        std::optional<std::vector<settings::Entry>> save;
        std::FILE* out = stdout;    // transcript
        std::FILE* notes = stderr;  // the tape's own messages (written file, replay verdict)
    };

    /// Sets up on a world whose platform is installed and whose first scene is not loaded yet (the
    /// saved progress recorded is the store's at this point); or why the recording file cannot be
    /// written.
    static engine::Result<std::unique_ptr<RunTape>> Open(engine::World& world, const Setup& setup);
    ~RunTape();
    RunTape(const RunTape&) = delete;
    RunTape& operator=(const RunTape&) = delete;

    /// Call before every step of `seconds`; returns the seconds to step. Replaying, it feeds the
    /// coming frame's inputs and returns the recorded frame time; recording, it notes a step that is
    /// not the fixed one. A run stepped only on the fixed step (headless) need not call it to record.
    double BeforeStep(double seconds);
    /// True when replaying and every recorded frame has run.
    bool ReplayDone() const;
    bool IsReplaying() const { return replay != nullptr; }
    /// True once the mission reporter the tape keeps (`Setup::report`) has printed a mission's end.
    bool MissionDone() const;

    /// After the last frame: prints the end hash, ends the recording, and when replaying compares the
    /// hashes and prints the verdict (a replay stopped before the recording's end, by the window's
    /// close button or --frames, is compared as far as it ran). Returns 0, or 1 when the replay
    /// differs from its recording, an input found nothing to go to, or the recording could not be
    /// written completely.
    int Finish();

private:
    RunTape(engine::World& world, const Setup& setup);
    void OnInput(const engine::TappedInput& in);
    void OnSecond(int second, std::int64_t frame, std::uint64_t hash);
    void Feed(const RecordedInput& in);
    void KeepReporter();
    void Note(const std::string& line);

    engine::World& world;
    Setup setup;
    std::unique_ptr<RecordingWriter> writer;
    std::unique_ptr<SecondTicker> ticker;
    int endHook = 0;
    std::int64_t completedFrames = 0;  // the frame count at the end of the last frame

    const Recording* replay = nullptr;
    std::size_t nextInput = 0;
    std::size_t nextFrameTime = 0;
    std::optional<math::Vector2> screen;  // the recorded screen size, held against the window's
    int missingTargets = 0;
    std::optional<int> firstDifferentSecond;
    std::string difference;

    engine::Ref<engine::GameObject> reporterHost;
    engine::Ref<MissionReporter> reporter;
    engine::Ref<mission::LevelManager> reportedManager;
};

}  // namespace app

namespace app {

/// A temporary data folder holding the saved progress a recording began with, removed with this
/// object: a replay plays on it and leaves the player's own progress alone.
class ReplaySaveFolder {
public:
    /// The folder holding `save`, or why the folder or its store cannot be made.
    static engine::Result<std::unique_ptr<ReplaySaveFolder>> Make(const std::vector<settings::Entry>& save);
    ~ReplaySaveFolder();
    ReplaySaveFolder(const ReplaySaveFolder&) = delete;
    ReplaySaveFolder& operator=(const ReplaySaveFolder&) = delete;
    const std::string& Path() const { return path; }

private:
    explicit ReplaySaveFolder(std::string p) : path(std::move(p)) {}
    std::string path;
};

}  // namespace app
