#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/InputTap.h"
#include "platform/engine/Result.h"
#include "platform/settings/Entry.h"

namespace app {

/// Where a recorded run began, after the first scene of the build list was loaded.
struct RecordedStart {
    enum class Kind {
        Menu,   // in the first scene (the main menu), nothing more
        Level,  // the level loader started level `number` (one-based), as `play --headless --level` does
        Scene,  // scene `number` of the build list loaded at once, as the window's `--level` does
    };
    Kind kind = Kind::Menu;
    int number = 0;
};

/// One input of a recording, for the frame that consumes it.
struct RecordedInput {
    std::int64_t frame = 0;
    engine::TappedInput input;
};

/// The state hash at a whole second of game time.
struct RecordedHash {
    int second = 0;
    std::int64_t frame = 0;
    std::uint64_t hash = 0;
};

/// A recorded run: what it needs to be played again (seed, content, version, where it began, the saved
/// progress it began with, every input per frame and the frames whose real step differed from the
/// fixed step) and what it gave (the state hash every second and at the end).
///
/// The file is text, one entry a line, written as the run goes so that a run cut short still leaves a
/// file that plays up to where it stopped:
///
///     mission-fps recording 1
///     game 0.1.0
///     content 5f0c2a7d19e3b4c1
///     seed 7
///     start level 1            (or: start menu, start scene 3)
///     played headless          (or: played window; absent: headless)
///     network online           (or: network offline; absent: online)
///     step 0.016666666666666666
///     save int 200 Coins       (the saved progress at the start: kind, value, key to the end of line)
///     12 key down F            (frame, then the input)
///     12 pointer down 7 640 360
///     12 pointer press 0 /Canvas/Play
///     40 look 1.25 -0.5 /FPS Player/Look Pivot
///     41 look 3 0 touch /FPS Player/Look Pivot   (the source when not a script: mouse, touch, pad)
///     41 touch fire-down /Canvas/Controls
///     50 screen 1280 720
///     51 pause on
///     52 frame-time 0.0171
///     hash 1 61 0123456789abcdef (second, frame, hash)
///     end 1414 0123456789abcdef  (frames, hash after the last one)
///
/// Inputs are listed by frame, those of one frame in the order they arrived.
struct Recording {
    static constexpr int kFormat = 1;

    std::string game;
    std::uint64_t content = 0;
    std::uint64_t seed = 1;
    RecordedStart start;
    /// Played in the window (a person closes adverts and answers the consent form) or headless (the
    /// simulated viewer does), and whether without a network (--offline): the ad network acts on them.
    bool window = false;
    bool offline = false;
    double step = 1.0 / 60.0;
    std::vector<settings::Entry> save;
    std::vector<RecordedInput> inputs;
    std::vector<std::pair<std::int64_t, double>> frameTimes;  // frame, real seconds
    std::vector<RecordedHash> hashes;
    /// Frames of the run and the hash after the last one; absent when the run was cut short.
    std::optional<std::int64_t> frames;
    std::uint64_t endHash = 0;

    /// The last frame the recording knows of: its frame count, else its last input, hash or frame time.
    std::int64_t LastFrame() const;
};

/// Reads a recording file: the recording, or one line naming the file, the line and what is wrong.
/// Refuses a file of another format, a line it cannot read, a frame number below 1 or past the end,
/// and a file of more than `kMaxLines` lines.
engine::Result<Recording> ReadRecording(const std::string& path);
/// The same from text in memory (`name` stands for the file in messages).
engine::Result<Recording> ParseRecording(const std::string& text, const std::string& name);

inline constexpr std::size_t kMaxRecordingLines = 20'000'000;

/// Writes a recording's lines to a file as they come; every line is flushed, so a killed run leaves
/// what it had.
class RecordingWriter {
public:
    /// Opens `path` for writing and writes the header (format to saved progress), or says why the
    /// file cannot be written.
    static engine::Result<std::unique_ptr<RecordingWriter>> Open(const std::string& path,
                                                                 const Recording& header);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    void Input(const RecordedInput& in);
    void FrameTime(std::int64_t frame, double seconds);
    void Hash(const RecordedHash& h);
    void End(std::int64_t frames, std::uint64_t hash);
    /// False once a write has failed.
    bool Good() const;

private:
    explicit RecordingWriter(std::FILE* f) : file(f) {}
    void Line(const std::string& text);
    std::FILE* file = nullptr;
    bool failed = false;
};

/// The text of one input as the file holds it (without its frame).
std::string InputText(const engine::TappedInput& in);

}  // namespace app
