#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace engine {

namespace {
// Clocks are summed from float-sized steps; a wait due "now" must not slip a frame on rounding.
constexpr double kClockEpsilon = 1e-7;
}  // namespace

namespace detail {
Scheduler& SchedulerOf(Co::Handle h) {
    return *h.promise().root->scheduler;
}

void WaitGameSeconds(Co::Handle h, double seconds) {
    CoWait& w = h.promise().wait;
    w = CoWait{};
    const Time& t = SchedulerOf(h).Clock();
    if (seconds <= 0.0) {
        w.kind = CoWait::Kind::NextFrame;
        w.frame = t.FrameCount();
    } else {
        w.kind = CoWait::Kind::GameSeconds;
        w.until = t.GameTimeExact() + seconds;
    }
}

void WaitRealSeconds(Co::Handle h, double seconds) {
    CoWait& w = h.promise().wait;
    w = CoWait{};
    const Time& t = SchedulerOf(h).Clock();
    if (seconds <= 0.0) {
        w.kind = CoWait::Kind::NextFrame;
        w.frame = t.FrameCount();
    } else {
        w.kind = CoWait::Kind::RealSeconds;
        w.until = t.RealTimeExact() + seconds;
    }
}

void WaitNextFrame(Co::Handle h) {
    CoWait& w = h.promise().wait;
    w = CoWait{};
    w.kind = CoWait::Kind::NextFrame;
    w.frame = SchedulerOf(h).Clock().FrameCount();
}
}  // namespace detail

Scheduler::Scheduler(const Time& t) : time(t) {}

Scheduler::~Scheduler() {
    for (Entry& e : entries)
        if (e.root) e.root.destroy();
}

Coroutine Scheduler::Start(const Object& owner, Co co) {
    auto state = std::make_shared<CoState>();
    state->id = nextId++;
    if (!co.IsValid() || co.IsDone()) {
        state->finished = true;
        return Coroutine(state);
    }
    Co::Handle root = co.Release();
    root.promise().scheduler = this;
    entries.push_back(Entry{owner.Handle(), root, state, false});
    ResumeEntry(entries.size() - 1);
    if (resumeDepth == 0) Sweep();
    return Coroutine(state);
}

void Scheduler::ResumeEntry(std::size_t index) {
    // Copy what we need: resuming may start sequences and grow `entries`.
    Co::Handle root = entries[index].root;
    Co::promise_type* leaf = root.promise().leaf;
    leaf->wait = CoWait{};
    ++resumeDepth;
    Co::Handle::from_promise(*leaf).resume();
    --resumeDepth;
    Entry& e = entries[index];
    if (root.done()) {
        e.state->finished = true;
        e.dead = true;
        // Those awaiting this sequence go on in the same frame, wherever they stand in the list.
        const CoState* done = e.state.get();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry& w = entries[i];
            if (w.dead || !w.owner->object) continue;
            const CoWait& wait = w.root.promise().leaf->wait;
            if (wait.kind == CoWait::Kind::Sequence && wait.sequence.get() == done) ResumeEntry(i);
        }
    }
}

bool Scheduler::IsMet(const CoWait& w) const {
    switch (w.kind) {
        case CoWait::Kind::GameSeconds:
            return time.GameTimeExact() + kClockEpsilon >= w.until;
        case CoWait::Kind::RealSeconds:
            return time.RealTimeExact() + kClockEpsilon >= w.until;
        case CoWait::Kind::NextFrame:
            return time.FrameCount() > w.frame;
        case CoWait::Kind::Predicate:
            return !w.predicate || w.predicate();
        case CoWait::Kind::Sequence:
            return !w.sequence || w.sequence->finished;
        case CoWait::Kind::EndOfFrame:
        case CoWait::Kind::None:
            return false;
    }
    return false;
}

void Scheduler::ResumeTimed() {
    // Sequences started during this pass have run their first step already; the frame guard of
    // NextFrame and the clocks keep them from resuming again in the same pass.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (e.dead) continue;
        if (!e.owner->object) {
            Kill(e);
            continue;
        }
        if (IsMet(e.root.promise().leaf->wait)) ResumeEntry(i);
    }
    // Delayed calls in the order they fall due; ties in the order they were made.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < delayed.size(); ++i)
        if (!delayed[i].dead && time.GameTimeExact() + kClockEpsilon >= delayed[i].due) due.push_back(i);
    std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
        return delayed[a].due != delayed[b].due ? delayed[a].due < delayed[b].due
                                                : delayed[a].seq < delayed[b].seq;
    });
    for (std::size_t i : due) {
        if (delayed[i].dead) continue;
        delayed[i].dead = true;
        if (!delayed[i].owner->object) continue;
        auto fn = std::move(delayed[i].fn);
        fn();  // may add delayed calls: `delayed` can grow, so it is indexed, not iterated
    }
    std::erase_if(delayed, [](const Delayed& d) { return d.dead; });
    Sweep();
}

void Scheduler::ResumeEndOfFrame() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (e.dead) continue;
        if (!e.owner->object) {
            Kill(e);
            continue;
        }
        if (e.root.promise().leaf->wait.kind == CoWait::Kind::EndOfFrame) ResumeEntry(i);
    }
    Sweep();
}

void Scheduler::Kill(Entry& e) {
    e.dead = true;
    e.state->finished = true;
}

void Scheduler::Stop(const Coroutine& c) {
    if (c.IsFinished()) return;
    for (Entry& e : entries)
        if (!e.dead && e.state->id == c.Id()) Kill(e);
    if (resumeDepth == 0) Sweep();
}

void Scheduler::StopSequences(const Object& owner) {
    const ObjectHandle* h = owner.Handle().get();
    for (Entry& e : entries)
        if (!e.dead && e.owner.get() == h) Kill(e);
    if (resumeDepth == 0) Sweep();
}

void Scheduler::StopAll(const Object& owner) {
    StopSequences(owner);
    CancelInvokes(owner);
}

void Scheduler::Invoke(const Object& owner, std::function<void()> fn, double delay) {
    delayed.push_back(Delayed{owner.Handle(), time.GameTimeExact() + std::max(0.0, delay), nextDelayedSeq++,
                              std::move(fn), false});
}

void Scheduler::CancelInvokes(const Object& owner) {
    const ObjectHandle* h = owner.Handle().get();
    for (Delayed& d : delayed)
        if (d.owner.get() == h) d.dead = true;
}

void Scheduler::Sweep() {
    // Frames are destroyed only when no sequence is running, so a sequence that stops itself (or
    // destroys its owner) runs on to its next wait and is freed here afterwards.
    if (resumeDepth != 0) return;
    std::vector<Co::Handle> doomed;
    std::erase_if(entries, [&](Entry& e) {
        if (!e.dead) return false;
        doomed.push_back(e.root);
        return true;
    });
    // Destroying a frame runs destructors of its locals, which may stop other sequences; `entries`
    // is consistent by now.
    for (Co::Handle h : doomed) h.destroy();
}

std::size_t Scheduler::ActiveCount() const {
    std::size_t n = 0;
    for (const Entry& e : entries) n += e.dead ? 0 : 1;
    return n;
}

}  // namespace engine
