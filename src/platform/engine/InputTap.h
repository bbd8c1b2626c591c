#pragma once
#include <functional>
#include <string>

namespace engine {

/// One input as it reached the game at one of its entry points: the keyboard queue, the widgets'
/// pointer queue, the look feed, the touch buttons, the screen size and the application's pause.
/// The engine knows none of those modules; each entry point fills the fields it needs and names what
/// they mean in its own header.
struct TappedInput {
    enum class Source { Key, Pointer, Look, Touch, Screen, Pause };
    Source source = Source::Key;
    /// What happened at the source: the key number, the kind of pointer event, the touch button's
    /// method number, 1 or 0 for pause on and off.
    int code = 0;
    /// Pointer id, or 1 for a key going down and 0 for one going up.
    int id = 0;
    /// Screen point, look delta or screen size.
    float x = 0.0f;
    float y = 0.0f;
    /// The object the input went to (look feed, touch buttons) or the object path a press aims at.
    std::string path;
    /// True when the input waits in a queue for the next frame (keys, pointer events); false when it
    /// takes effect at once (look feed, touch buttons, screen size, pause).
    bool queued = false;
};

/// Where every entry point reports the input it receives, so that a run can be recorded. Nothing is
/// reported while no sink is set, nor while a `Mute` lives: input that game code passes on while
/// the world dispatches earlier input (a pointer event calling a button's bound method) is a
/// consequence of that input, not input of its own.
class InputTap {
public:
    using Sink = std::function<void(const TappedInput&)>;

    /// Sets the receiver; an empty sink switches reporting off.
    void SetSink(Sink s) { sink = std::move(s); }
    bool IsReporting() const { return sink && muted == 0; }
    void Report(const TappedInput& in) const {
        if (IsReporting()) sink(in);
    }

    /// Keeps reports off for its lifetime (nests).
    class Mute {
    public:
        explicit Mute(InputTap& t) : tap(t) { ++tap.muted; }
        ~Mute() { --tap.muted; }
        Mute(const Mute&) = delete;
        Mute& operator=(const Mute&) = delete;

    private:
        InputTap& tap;
    };

private:
    Sink sink;
    int muted = 0;
};

}  // namespace engine
