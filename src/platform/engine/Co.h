#pragma once
// Timed sequences as C++20 coroutines.
//
// A sequence is a member function of a component returning `Co`, started with
// `StartCoroutine(MyCo(args))`; its first step runs at once, inside that call. Take arguments by
// value: reference parameters and lambda captures dangle after the first wait. Do not write a
// `co_await` inside a braced initializer, nor a capturing lambda in the same expression as a
// `co_await` (bind it to a local first): g++ 12 miscompiles both.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Scheduler;

/// What a suspended sequence waits for. Filled in by the awaitables below.
struct CoWait {
    enum class Kind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Predicate, Sequence };
    Kind kind = Kind::None;
    double until = 0.0;      // GameSeconds / RealSeconds: clock value to reach
    std::int64_t frame = 0;  // NextFrame: the frame in which the wait began
    std::function<bool()> predicate;
    std::shared_ptr<const struct CoState> sequence;  // Sequence: the started sequence awaited
};

/// Shared state of one started sequence, kept by its `Coroutine` handle.
struct CoState {
    std::uint64_t id = 0;
    bool finished = false;  // ran to its end, or was stopped or dropped
};

/// The coroutine type of a timed sequence. Owns its frame until the scheduler takes it.
class Co {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        CoWait wait;
        Handle parent;                   // the sequence awaiting this one as a nested step
        promise_type* root = this;       // outermost sequence of the chain
        promise_type* leaf = this;       // on the root: the innermost running step
        Scheduler* scheduler = nullptr;  // on the root: set when started

        Co get_return_object() { return Co(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                promise_type& p = h.promise();
                if (p.parent) {
                    p.root->leaf = &p.parent.promise();
                    return p.parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Co() = default;
    explicit Co(Handle h) : handle(h) {}
    Co(Co&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    ~Co() { Reset(); }

    /// True when this holds a sequence frame.
    bool IsValid() const { return bool(handle); }
    bool IsDone() const { return !handle || handle.done(); }

    // Awaiting a `Co` runs it as a nested step: it starts at once and the awaiting sequence goes on
    // when it has finished. The nested frame belongs to the awaiting one.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
        promise_type& parentPromise = awaiting.promise();
        promise_type& child = handle.promise();
        child.parent = Handle::from_promise(parentPromise);
        child.root = parentPromise.root;
        child.root->leaf = &child;
        return handle;
    }
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = handle;
        handle = {};
        return h;
    }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

/// A started sequence, as returned by `StartCoroutine`. Pass it to `StopCoroutine`, or `co_await` it
/// from another sequence to wait until it has finished.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<CoState> s) : state(std::move(s)) {}
    /// True once the sequence has ended, been stopped or been dropped (also for an empty handle).
    bool IsFinished() const { return !state || state->finished; }
    std::uint64_t Id() const { return state ? state->id : 0; }

    bool await_ready() const noexcept { return IsFinished(); }
    void await_suspend(Co::Handle h) const noexcept {
        h.promise().wait = CoWait{};
        h.promise().wait.kind = CoWait::Kind::Sequence;
        h.promise().wait.sequence = state;
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<CoState> state;
};

/// Awaitable helpers. Each writes its wait into the suspending sequence; the scheduler resumes it when
/// the wait is met.
namespace detail {
Scheduler& SchedulerOf(Co::Handle h);
void WaitGameSeconds(Co::Handle h, double seconds);
void WaitRealSeconds(Co::Handle h, double seconds);
void WaitNextFrame(Co::Handle h);
}  // namespace detail

/// Waits `seconds` of game time, which stands still while the time scale is 0. A wait of 0 or less
/// resumes on the next frame.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const { detail::WaitGameSeconds(h, seconds); }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale. 0 or less resumes on the next frame.
struct WaitRealSeconds {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const { detail::WaitRealSeconds(h, seconds); }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame's resume step (after that frame's updates).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const { detail::WaitNextFrame(h); }
    void await_resume() const noexcept {}
};

/// Resumes at the end of the current frame, after drawing (the same frame when awaited before then).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const {
        h.promise().wait = CoWait{};
        h.promise().wait.kind = CoWait::Kind::EndOfFrame;
    }
    void await_resume() const noexcept {}
};

/// Resumes in the first resume step in which `predicate` returns true; checked once per frame. A
/// predicate that is already true does not suspend.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Co::Handle h) const {
        h.promise().wait = CoWait{};
        h.promise().wait.kind = CoWait::Kind::Predicate;
        h.promise().wait.predicate = predicate;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
