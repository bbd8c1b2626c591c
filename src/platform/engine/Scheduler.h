#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Co.h"
#include "platform/engine/Object.h"

namespace engine {

class Time;

/// Runs the world's timed sequences and delayed calls. Each belongs to an owner object (a component):
/// dropping the owner drops them, and a dropped sequence never resumes.
///
/// Resume points in the frame: `ResumeTimed` (after the updates) resumes sequences whose game-seconds,
/// real-seconds, next-frame, predicate or awaited-sequence wait is met, then runs due delayed calls;
/// `ResumeEndOfFrame` (after drawing) resumes end-of-frame waits.
class Scheduler {
public:
    explicit Scheduler(const Time& time);
    ~Scheduler();

    /// Takes `co`, runs its first step at once and keeps it until it ends. The owner's handle decides
    /// its lifetime.
    Coroutine Start(const Object& owner, Co co);
    /// Drops one sequence; it never resumes. Safe from inside any sequence, itself included.
    void Stop(const Coroutine& c);
    /// Drops every sequence and delayed call of `owner`.
    void StopAll(const Object& owner);
    /// Drops only the sequences of `owner` (deactivation keeps delayed calls).
    void StopSequences(const Object& owner);

    /// Runs `fn` after `delay` seconds of game time, unless the owner is gone by then.
    void Invoke(const Object& owner, std::function<void()> fn, double delay);
    /// Drops the delayed calls of `owner`.
    void CancelInvokes(const Object& owner);

    void ResumeTimed();
    void ResumeEndOfFrame();

    /// Number of live sequences (started and not yet ended or dropped).
    std::size_t ActiveCount() const;
    const Time& Clock() const { return time; }

private:
    struct Entry {
        std::shared_ptr<ObjectHandle> owner;
        Co::Handle root;
        std::shared_ptr<CoState> state;
        bool dead = false;
    };
    struct Delayed {
        std::shared_ptr<ObjectHandle> owner;
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
        bool dead = false;
    };
    bool IsMet(const CoWait& w) const;
    void ResumeEntry(std::size_t index);
    void Kill(Entry& e);
    void Sweep();

    const Time& time;
    std::vector<Entry> entries;
    std::vector<Delayed> delayed;
    std::uint64_t nextId = 1;
    std::uint64_t nextDelayedSeq = 1;
    int resumeDepth = 0;
};

}  // namespace engine
