/*
 * Turns a played run into lines of text and back. RecordingWriter writes the header when it is
 * opened, then a line for each event handed to it. ParseRecording takes such text line by line,
 * splits it with Words, checks numbers with the converters and leaves inputs to ParseInput, then
 * checks the whole and sorts it by frame. InputText and ParseInput are the two directions of one
 * grammar and share the name tables, so a change to either needs its match in the other. The first
 * line must carry the format, and nothing but blank lines may follow the end line.
 */
#include "app/Recording.h"

#include <cstring>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/StateHash.h"
#include "mission/Controls.h"
#include "platform/engine/Input.h"
#include "platform/kit/InputLocks.h"
#include "platform/ui/EventSystem.h"

namespace app {

namespace {

using Source = engine::TappedInput::Source;
using PointerCode = ui::EventSystem::TapCode;
using TouchCode = mission::Controls::TapCode;

constexpr const char* kMagic = "mission-fps recording";
// A name's position is its event code, both in writing and in reading: "press" at 4 is
// PointerCode::PressPath. Moving a name changes what files already written mean.
const char* const kPointerNames[] = {"down", "up", "move", "release", "press"};
const char* const kTouchNames[] = {"fire-down",   "fire-up",   "reload-down", "reload-up",
                                   "switch-down", "switch-up", "use-down",    "use-up"};
constexpr int kTouchCodes = int(std::size(kTouchNames));
// Stops the build when an added or removed code shifts the last one. Only the last position is
// compared, so a swap further up must be matched in the table by hand.
static_assert(int(PointerCode::PressPath) == 4 && int(TouchCode::UseUp) == kTouchCodes - 1);
// A look by script is written without a source (as recordings were before sources were kept).
const char* const kLookSourceNames[] = {"", "mouse", "touch", "pad"};
static_assert(int(kit::LookSource::Pad) == 3 && kit::kLookSources == 4);

// Nine significant digits bring any float back to the same value when read, so a replay gets the
// exact input: 0.1f is written as 0.100000001.
std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// A double needs seventeen digits for the same exact return; fewer could change the step and with
// it the replay.
std::string DoubleText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

/// Reads one line's words from left to right; the rest of the line can be taken whole (paths, keys).
class Words {
public:
    // Only a reference is kept, so the line must outlive the reader and stay unchanged while it is
    // read.
    explicit Words(const std::string& l) : line(l) {}
    bool Next(std::string& word) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) return false;
        // Without a further space `find` gives npos, and the minimum turns that into the end of
        // the line, so the last word comes out whole.
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        word = line.substr(pos, end - pos);
        pos = end;
        return true;
    }
    /// Everything after the single space that follows the last word read.
    std::string Rest() const {
        // `pos` stands on the space behind the last word: after "200" in "save int 200 Coins" it
        // is 12, and the rest from 13 is "Coins". Later spaces are kept, so paths and keys may
        // contain them. With nothing left the result is empty.
        return pos + 1 <= line.size() ? line.substr(std::min(pos + 1, line.size())) : "";
    }
    // Skips spaces first, so blanks at the end of a line are allowed. This moves `pos` onto the
    // next word, where Rest would lose its first letter; use it only where no Rest follows.
    bool AtEnd() {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        return pos >= line.size();
    }

private:
    const std::string& line;
    std::size_t pos = 0;
};

// Takes the whole word or nothing, and leaves `out` alone on failure. ParseRecording also uses it
// to tell frame lines from named entries: "12" converts, "hash" does not.
bool ToInt64(const std::string& s, std::int64_t& out) {
    if (s.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

bool ToUint64(const std::string& s, std::uint64_t& out, int base = 10) {
    // strtoull accepts a minus sign and wraps the value, so "-1" would become the largest 64-bit
    // number.
    if (s.empty() || s[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, base);
    if (errno || *end) return false;
    out = v;
    return true;
}

bool ToInt(const std::string& s, int& out) {
    std::int64_t v = 0;
    // The range is checked in 64 bits before the cast, so a number too large for an int is refused
    // instead of cut down.
    if (!ToInt64(s, v) || v < -2147483647 - 1 || v > 2147483647) return false;
    out = int(v);
    return true;
}

bool ToFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // Overflow such as "1e999" gives infinity, which is refused here together with the words "inf"
    // and "nan" that strtof also reads.
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ToDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

int IndexOf(const char* const* names, int count, const std::string& word) {
    for (int i = 0; i < count; ++i)
        if (word == names[i]) return i;
    return -1;
}

/// Reads the input after a frame number; an empty string when it succeeds, else what is wrong.
std::string ParseInput(Words& w, engine::TappedInput& in) {
    // `in` may be partly filled when an error comes back, so the caller must drop it;
    // ParseRecording does so by failing the whole file.
    std::string kind, a, b, c, d;
    if (!w.Next(kind)) return "a frame number without an input";
    if (kind == "key") {
        if (!w.Next(a) || !w.Next(b) || !w.AtEnd() || (a != "down" && a != "up"))
            return "a key is 'key down NAME' or 'key up NAME'";
        // Names are resolved while reading, so an unknown key is reported with its line rather
        // than during the replay.
        const engine::Key k = engine::Input::FromName(b);
        if (k == engine::Key::Unknown) return "no key is named '" + b + "'";
        in = {Source::Key, int(k), a == "down" ? 1 : 0, 0.0f, 0.0f, {}, true};
        return {};
    }
    if (kind == "pointer") {
        if (!w.Next(a) || !w.Next(b)) return "a pointer event is 'pointer KIND ID ...'";
        const int code = IndexOf(kPointerNames, 5, a);
        int id = 0;
        if (code < 0) return "no pointer event is named '" + a + "'";
        if (!ToInt(b, id) || id < 0) return "the pointer id '" + b + "' is not a number of 0 or more";
        in = {Source::Pointer, code, id, 0.0f, 0.0f, {}, true};
        // The pointer kinds differ in what follows the id: a release has nothing, a press has a
        // path to the end of the line, and the others have a screen point.
        if (code == int(PointerCode::Release))
            return w.AtEnd() ? std::string() : "a release takes only the pointer id";
        if (code == int(PointerCode::PressPath)) {
            in.path = w.Rest();
            return in.path.empty() ? "a press by path needs the path" : std::string();
        }
        if (!w.Next(c) || !w.Next(d) || !w.AtEnd() || !ToFloat(c, in.x) || !ToFloat(d, in.y))
            return "a pointer " + a + " needs a screen point of two finite numbers";
        return {};
    }
    if (kind == "look") {
        in = {Source::Look, 0, 0, 0.0f, 0.0f, {}, false};
        if (!w.Next(a) || !w.Next(b) || !ToFloat(a, in.x) || !ToFloat(b, in.y))
            return "a look is 'look DX DY [mouse|touch|pad] PATH' with two finite numbers";
        // The source word is optional, so it is looked for at the start of the rest. "touch /FPS
        // Player/Look Pivot" matches at 2, which leaves code 2 and the path from the slash on; a
        // path with no source word before it keeps code 0.
        in.path = w.Rest();
        for (int source = 1; source < kit::kLookSources; ++source) {
            // The space belongs to the match, so a path that merely starts with the same letters,
            // such as "touchpad", is not taken for a source.
            const std::string word = std::string(kLookSourceNames[source]) + " ";
            if (in.path.rfind(word, 0) == 0) {
                in.code = source;
                in.path = in.path.substr(word.size());
            }
        }
        return in.path.empty() ? "a look needs the path of its input reader" : std::string();
    }
    if (kind == "touch") {
        if (!w.Next(a)) return "a touch is 'touch BUTTON PATH'";
        const int code = IndexOf(kTouchNames, kTouchCodes, a);
        if (code < 0) return "no touch button event is named '" + a + "'";
        in = {Source::Touch, code, 0, 0.0f, 0.0f, w.Rest(), false};
        return in.path.empty() ? "a touch needs the path of its buttons" : std::string();
    }
    if (kind == "screen") {
        int width = 0, height = 0;
        // The sizes are compared last, once both words have been converted. They travel as floats
        // in `x` and `y`, and InputText casts them back to int.
        if (!w.Next(a) || !w.Next(b) || !w.AtEnd() || !ToInt(a, width) || !ToInt(b, height) || width < 1 ||
            height < 1)
            return "a screen size is 'screen WIDTH HEIGHT' in whole pixels of 1 or more";
        in = {Source::Screen, 0, 0, float(width), float(height), {}, false};
        return {};
    }
    if (kind == "pause") {
        // The state goes into `code`, whereas a key event keeps down or up in `id` because its
        // `code` holds the key.
        if (!w.Next(a) || !w.AtEnd() || (a != "on" && a != "off"))
            return "a pause is 'pause on' or 'pause off'";
        in = {Source::Pause, a == "on" ? 1 : 0, 0, 0.0f, 0.0f, {}, false};
        return {};
    }
    return "unknown input '" + kind + "'";
}

}  // namespace

std::string InputText(const engine::TappedInput& in) {
    switch (in.source) {
        case Source::Key:
            return std::string("key ") + (in.id ? "down " : "up ") +
                   engine::Input::NameOf(engine::Key(in.code));
        case Source::Pointer: {
            // Keeps the index inside the name table; the upper bound must grow with kPointerNames.
            const int code = std::clamp(in.code, 0, 4);
            std::string text = std::string("pointer ") + kPointerNames[code] + " " + std::to_string(in.id);
            if (code == int(PointerCode::Release)) return text;
            if (code == int(PointerCode::PressPath)) return text + " " + in.path;
            return text + " " + FloatText(in.x) + " " + FloatText(in.y);
        }
        case Source::Look: {
            // Source 0 writes no word at all, so the path follows the two numbers directly, as
            // ParseInput expects for a look by script.
            const int source = std::clamp(in.code, 0, kit::kLookSources - 1);
            return "look " + FloatText(in.x) + " " + FloatText(in.y) + " " +
                   (source ? std::string(kLookSourceNames[source]) + " " : std::string()) + in.path;
        }
        case Source::Touch:
            return std::string("touch ") + kTouchNames[std::clamp(in.code, 0, kTouchCodes - 1)] + " " +
                   in.path;
        case Source::Screen:
            return "screen " + std::to_string(int(in.x)) + " " + std::to_string(int(in.y));
        case Source::Pause:
            return std::string("pause ") + (in.code ? "on" : "off");
    }
    return "?";
}

// The count from the end line wins. Without it all three lists are searched, since a hash may lie
// beyond the last input: input at 52 and hash at 61 give 61. An empty recording gives 0.
std::int64_t Recording::LastFrame() const {
    if (frames) return *frames;
    std::int64_t last = 0;
    for (const RecordedInput& i : inputs) last = std::max(last, i.frame);
    for (const RecordedHash& h : hashes) last = std::max(last, h.frame);
    for (const auto& [frame, seconds] : frameTimes) last = std::max(last, frame);
    return last;
}

// Stops at the first fault and returns no partial recording. A missing end line is accepted, which
// is how a run cut short is read.
engine::Result<Recording> ParseRecording(const std::string& text, const std::string& name) {
    Recording r;
    std::istringstream in(text);
    std::string line;
    std::size_t number = 0;
    // Captures `number` by reference, so each message names the line being read at that moment, as
    // in "run.txt:12: ...".
    auto fail = [&](const std::string& why) {
        return engine::Result<Recording>::Fail(name + ":" + std::to_string(number) + ": " + why);
    };
    // Only these four entries are required. `played`, `network`, `step` and `save` keep the
    // defaults of Recording when absent.
    bool sawGame = false, sawContent = false, sawSeed = false, sawStart = false;
    while (std::getline(in, line)) {
        ++number;
        if (number > kMaxRecordingLines)
            return fail("more than " + std::to_string(kMaxRecordingLines) + " lines");
        // Lines ending in CR LF reach this point with the CR still on, and it would otherwise
        // become part of the last path or key.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            const std::string magic = std::string(kMagic) + " ";
            int format = 0;
            if (line.rfind(magic, 0) != 0 || !ToInt(line.substr(magic.size()), format))
                return fail("not a mission-fps recording (the first line is not '" + std::string(kMagic) +
                            " N')");
            // The format must match exactly; lower numbers are refused as well as higher ones.
            if (format != Recording::kFormat)
                return fail("recording format " + std::to_string(format) + "; this game reads format " +
                            std::to_string(Recording::kFormat));
            continue;
        }
        if (line.empty()) continue;
        // `frames` is set only by the end line, so it also marks that the recording is closed.
        if (r.frames) return fail("entries after the end line");
        Words w(line);
        std::string head, a, b, c;
        // A line of spaces leaves `head` empty; it is no number and matches no entry, so it ends
        // as an unknown entry.
        w.Next(head);
        std::int64_t frame = 0;
        if (ToInt64(head, frame)) {
            if (frame < 1) return fail("frame " + head + " is before the first frame (1)");
            if (!w.Next(a)) return fail("a frame number without an input");
            // Frame times share the leading frame number with inputs but go to a list of their
            // own, so they are picked out before ParseInput, which does not know them.
            if (a == "frame-time") {
                double seconds = 0.0;
                if (!w.Next(b) || !w.AtEnd() || !ToDouble(b, seconds) || seconds < 0.0)
                    return fail("a frame time is 'frame-time SECONDS' with a finite number of 0 or more");
                r.frameTimes.emplace_back(frame, seconds);
                continue;
            }
            // `w` has already read the kind of input, which ParseInput must read itself, so a
            // second reader starts over and skips just the frame number.
            Words again(line);
            again.Next(head);
            RecordedInput ri;
            ri.frame = frame;
            if (const std::string why = ParseInput(again, ri.input); !why.empty()) return fail(why);
            r.inputs.push_back(std::move(ri));
            continue;
        }
        if (head == "game") {
            // Taken to the end of the line, so a version may contain spaces. An empty one counts
            // as missing and is reported by the header check below.
            r.game = w.Rest();
            sawGame = !r.game.empty();
        } else if (head == "content") {
            // The length is checked apart, because the conversion alone would also accept fewer
            // digits.
            if (!w.Next(a) || !w.AtEnd() || a.size() != 16 || !ToUint64(a, r.content, 16))
                return fail("the content hash is 16 hexadecimal digits");
            sawContent = true;
        } else if (head == "seed") {
            if (!w.Next(a) || !w.AtEnd() || !ToUint64(a, r.seed))
                return fail("the seed is a whole number of 0 or more");
            sawSeed = true;
        } else if (head == "start") {
            if (!w.Next(a)) return fail("'start' needs menu, level N or scene N");
            if (a == "menu") {
                r.start = {RecordedStart::Kind::Menu, 0};
                if (!w.AtEnd()) return fail("'start menu' takes nothing more");
            } else if (a == "level" || a == "scene") {
                int n = 0;
                // Levels count from 1 and scenes from 0: "start scene 0" is valid, "start level 0"
                // is not.
                if (!w.Next(b) || !w.AtEnd() || !ToInt(b, n) || n < (a == "level" ? 1 : 0))
                    return fail("'start " + a + "' needs a number" +
                                (a == "level" ? " of 1 or more" : " of 0 or more"));
                r.start = {a == "level" ? RecordedStart::Kind::Level : RecordedStart::Kind::Scene, n};
            } else {
                return fail("'start' needs menu, level N or scene N, not '" + a + "'");
            }
            sawStart = true;
        } else if (head == "played") {
            if (!w.Next(a) || !w.AtEnd() || (a != "headless" && a != "window"))
                return fail("'played' is 'played headless' or 'played window'");
            r.window = a == "window";
        } else if (head == "network") {
            if (!w.Next(a) || !w.AtEnd() || (a != "online" && a != "offline"))
                return fail("'network' is 'network online' or 'network offline'");
            r.offline = a == "offline";
        } else if (head == "step") {
            if (!w.Next(a) || !w.AtEnd() || !ToDouble(a, r.step) || !(r.step > 0.0))
                return fail("the step is a number of seconds above 0");
        } else if (head == "save") {
            settings::Entry e;
            if (!w.Next(a) || !w.Next(b) || (a != "int" && a != "float"))
                return fail("a saved setting is 'save int|float VALUE KEY'");
            e.isFloat = a == "float";
            // The kind word decides which field is filled, so "save int 1.5 Key" is refused while
            // the same value as a float is read.
            if (e.isFloat ? !ToFloat(b, e.floatValue) : !ToInt(b, e.intValue))
                return fail("the saved value '" + b + "' is not a" +
                            (e.isFloat ? " finite number" : "n integer"));
            e.key = w.Rest();
            r.save.push_back(std::move(e));
        } else if (head == "hash") {
            RecordedHash h;
            std::int64_t second = 0;
            // The limit on seconds keeps the later cast to int exact.
            if (!w.Next(a) || !w.Next(b) || !w.Next(c) || !w.AtEnd() || !ToInt64(a, second) || second < 1 ||
                second > 1'000'000'000 || !ToInt64(b, h.frame) || h.frame < 1 || c.size() != 16 ||
                !ToUint64(c, h.hash, 16))
                return fail(
                    "a hash is 'hash SECOND FRAME HASH' (second and frame from 1, 16 hexadecimal digits)");
            h.second = int(second);
            r.hashes.push_back(h);
        } else if (head == "end") {
            // Zero frames are allowed, for a run that ended before its first frame.
            std::int64_t frames = 0;
            if (!w.Next(a) || !w.Next(b) || !w.AtEnd() || !ToInt64(a, frames) || frames < 0 ||
                b.size() != 16 || !ToUint64(b, r.endHash, 16))
                return fail("the end is 'end FRAMES HASH' (16 hexadecimal digits)");
            r.frames = frames;
        } else {
            return fail("unknown entry '" + head + "'");
        }
    }
    if (number == 0) return fail("the file is empty");
    if (!sawGame || !sawContent || !sawSeed || !sawStart) {
        number = 0;
        return fail("the header lacks " + std::string(!sawGame      ? "the game's version"
                                                      : !sawContent ? "the content hash"
                                                      : !sawSeed    ? "the seed"
                                                                    : "the start"));
    }
    if (r.frames) {
        // Inputs that arrived after the last frame (keys let go as the window closed) never reached it.
        const std::int64_t last = *r.frames;
        std::erase_if(r.inputs, [last](const RecordedInput& i) { return i.frame > last; });
        std::erase_if(r.frameTimes, [last](const auto& t) { return t.first > last; });
        // A late input is dropped, but a late hash contradicts the frame count and fails the file:
        // with "end 1414", an input at 1415 vanishes and a hash at 1415 is an error.
        for (const RecordedHash& h : r.hashes)
            if (h.frame > last)
                return fail("hash of frame " + std::to_string(h.frame) + " after the last frame");
    }
    // Entries need not stand in frame order in the file. The sort must be stable, because inputs
    // of one frame are to be replayed in the order they arrived, such as a key down before its up.
    std::stable_sort(r.inputs.begin(), r.inputs.end(),
                     [](const RecordedInput& x, const RecordedInput& y) { return x.frame < y.frame; });
    std::stable_sort(r.frameTimes.begin(), r.frameTimes.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    return r;
}

// Loads the whole file into memory and passes the path on as the name for messages. An empty file
// gives empty text, which ParseRecording reports.
engine::Result<Recording> ReadRecording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::Result<Recording>::Fail(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseRecording(text.str(), path);
}

// ---------------------------------------------------------------- writing

engine::Result<std::unique_ptr<RecordingWriter>> RecordingWriter::Open(const std::string& path,
                                                                       const Recording& h) {
    using Result = engine::Result<std::unique_ptr<RecordingWriter>>;
    // An existing file is emptied. Binary mode keeps each line end a single LF on every platform.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Result::Fail(path + ": cannot be written (" + std::strerror(errno) + ")");
    // The constructor is private, so make_unique cannot reach it. From here the writer owns the
    // file, and an early return closes it.
    std::unique_ptr<RecordingWriter> writer(new RecordingWriter(f));
    RecordingWriter& w = *writer;
    w.Line(std::string(kMagic) + " " + std::to_string(Recording::kFormat));
    w.Line("game " + h.game);
    w.Line("content " + HashText(h.content));
    w.Line("seed " + std::to_string(h.seed));
    switch (h.start.kind) {
        case RecordedStart::Kind::Menu:
            w.Line("start menu");
            break;
        case RecordedStart::Kind::Level:
            w.Line("start level " + std::to_string(h.start.number));
            break;
        case RecordedStart::Kind::Scene:
            w.Line("start scene " + std::to_string(h.start.number));
            break;
    }
    w.Line(std::string("played ") + (h.window ? "window" : "headless"));
    w.Line(std::string("network ") + (h.offline ? "offline" : "online"));
    w.Line("step " + DoubleText(h.step));
    // The key goes last because it is read back to the end of the line and may contain spaces.
    for (const settings::Entry& e : h.save)
        w.Line(std::string("save ") +
               (e.isFloat ? "float " + FloatText(e.floatValue) : "int " + std::to_string(e.intValue)) + " " +
               e.key);
    // One check covers the whole header, since a failed write stays marked.
    if (!w.Good()) return Result::Fail(path + ": the header could not be written");
    return writer;
}

// Closes the file without adding an end line; unless End was called, the file reads as a run cut
// short.
RecordingWriter::~RecordingWriter() {
    if (file) std::fclose(file);
}

void RecordingWriter::Line(const std::string& text) {
    // After a failed write all later lines are dropped, so no entries follow a gap.
    if (!file || failed) return;
    if (std::fputs(text.c_str(), file) < 0 || std::fputc('\n', file) == EOF || std::fflush(file) != 0)
        failed = true;
}

void RecordingWriter::Input(const RecordedInput& in) {
    Line(std::to_string(in.frame) + " " + InputText(in.input));
}

void RecordingWriter::FrameTime(std::int64_t frame, double seconds) {
    Line(std::to_string(frame) + " frame-time " + DoubleText(seconds));
}

void RecordingWriter::Hash(const RecordedHash& h) {
    Line("hash " + std::to_string(h.second) + " " + std::to_string(h.frame) + " " + HashText(h.hash));
}

// Must be the last line written, as the parser refuses entries after it. The file stays open until
// the writer is destroyed.
void RecordingWriter::End(std::int64_t frames, std::uint64_t hash) {
    Line("end " + std::to_string(frames) + " " + HashText(hash));
}

bool RecordingWriter::Good() const {
    return file && !failed;
}

}  // namespace app
