// Timed sequences: every wait kind on a frame timeline, nesting, awaiting a started sequence, and
// dropping (stop, deactivate, destroy, also from inside the sequence and while nested).

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

/// Writes "~<name>" to the journal when the sequence frame holding it is destroyed.
struct FrameGuard {
    // Borrowed, and must still exist when the sequence frame is destroyed, since the destructor
    // writes to it.
    Journal* journal;
    std::string name;
    FrameGuard(Journal* j, std::string n) : journal(j), name(std::move(n)) {}
    // A copy would write a second "~" line for the same frame and spoil the counts that show each
    // frame is destroyed once.
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    ~FrameGuard() { journal->Add("~" + name); }
};

// Collects the sequence bodies the tests start, each leaving notes or counting steps so that its
// progress can be read afterwards. The bodies are member coroutines and reach the component
// through this after a wait, which is why they depend on being dropped together with their owner.
// Notes placed after a point that must not be reached say "never", so a wrong resume shows up as
// an extra line.
class Sequencer : public Probe {
public:
    // Condition polled by UntilCo; the test sets it between two frames.
    bool ready = false;
    // Shared by all CountCo sequences of this component, so two running at once add two per frame.
    int steps = 0;
    // Handle that SelfStopCo stops. It is assigned only after StartCoroutine returns, so it is not
    // yet set during the first step.
    engine::Coroutine self;

    engine::Co SecondsCo(double s) {
        NoteAt("begin");
        co_await engine::WaitSeconds(s);
        NoteAt("end");
    }
    engine::Co RealSecondsCo(double s) {
        NoteAt("begin");
        co_await engine::WaitRealSeconds(s);
        NoteAt("end");
    }
    engine::Co NextFrameCo() {
        NoteAt("begin");
        co_await engine::NextFrame();
        NoteAt("next");
        co_await engine::NextFrame();
        NoteAt("next");
    }
    engine::Co EndOfFrameCo() {
        NoteAt("begin");
        co_await engine::EndOfFrame();
        NoteAt("eof");
        co_await engine::NextFrame();
        NoteAt("next");
        co_await engine::EndOfFrame();
        NoteAt("eof");
    }
    engine::Co UntilCo() {
        NoteAt("begin");
        // Kept in a local so that the same wait object can be awaited twice.
        engine::WaitUntil isReady([this] { return ready; });
        co_await isReady;
        NoteAt("until");
        co_await isReady;  // already true: goes straight on
        NoteAt("again");
    }
    // The name is taken by value, so the coroutine frame owns it across the wait; a reference to a
    // temporary argument would dangle by then.
    engine::Co InnerCo(std::string name, double s) {
        FrameGuard guard(&Book(), name);
        NoteAt(name + ".begin");
        co_await engine::WaitSeconds(s);
        NoteAt(name + ".end");
    }
    engine::Co OuterCo() {
        FrameGuard guard(&Book(), "outer");
        NoteAt("outer.begin");
        // Awaiting the body directly nests it in this sequence: stopping the outer handle also
        // drops the inner frame.
        co_await InnerCo("inner", 0.5);
        NoteAt("outer.after");
        co_await engine::NextFrame();
        NoteAt("outer.end");
    }
    engine::Co AwaitStartedCo() {
        NoteAt("waiter.begin");
        // Here the worker is a started sequence of its own, and the waiter awaits its handle
        // rather than nesting its body.
        co_await StartCoroutine(InnerCo("worker", 0.5));
        NoteAt("waiter.after");
    }
    // Counts before it waits, so the first count happens in the starting call. With n = 3, steps
    // is 1 on return, 2 and 3 after the next two frames, and the sequence finishes in the third
    // frame. With n = 0 it finishes without waiting.
    engine::Co CountCo(int n) {
        for (int i = 0; i < n; ++i) {
            ++steps;
            co_await engine::NextFrame();
        }
    }
    // The first wait gives the caller time to store the handle in self. Stopping does not cut off
    // the running step: "after stop" is still written, and the sequence is dropped at the wait
    // that follows.
    engine::Co SelfStopCo(bool all) {
        FrameGuard guard(&Book(), "self");
        co_await engine::NextFrame();
        if (all)
            StopAllCoroutines();
        else
            StopCoroutine(self);
        NoteAt("after stop");
        co_await engine::NextFrame();
        NoteAt("never");
    }
    // Both kinds of destroy let the running step reach its next wait, so "after destroy" is
    // written. In the deferred case the sequence is already suspended there when the owner goes at
    // the end of the frame.
    engine::Co SelfDestroyCo(bool immediate) {
        FrameGuard guard(&Book(), "self");
        co_await engine::NextFrame();
        if (immediate)
            world().DestroyImmediate(&gameObject());
        else
            world().Destroy(&gameObject());
        NoteAt("after destroy");
        co_await engine::NextFrame();
        NoteAt("never");
    }
    // The owner is destroyed by the inner body while this one is suspended on it, so neither may
    // get to its "never" note.
    engine::Co KillFromInsideCo() {
        FrameGuard guard(&Book(), "outer");
        co_await KillerCo();
        NoteAt("never");
    }
    engine::Co KillerCo() {
        FrameGuard guard(&Book(), "inner");
        co_await engine::NextFrame();
        world().DestroyImmediate(&gameObject());
        co_await engine::WaitSeconds(1.0);
        NoteAt("never");
    }
};

class CoroutineTest : public EngineTest {
protected:
    Sequencer* Seq(const std::string& name) { return MakeProbe<Sequencer>(name); }
    /// The notes of one object, without its lifecycle calls.
    Lines Notes(const std::string& tag) const {
        // Only NoteAt puts an '@' in a line, which separates sequence notes from lifecycle calls.
        // FrameGuard lines begin with "~" and already fail the prefix test.
        Lines out;
        for (const std::string& l : journal.With(tag + "."))
            if (l.find('@') != std::string::npos) out.push_back(l);
        return out;
    }
};

// All sequences start before the first step, so their opening notes carry frame 0. A frame lasts
// 1/60 second here: 0.5 seconds end at frame 30 and 0.25 at frame 15.
TEST_F(CoroutineTest, EachWaitKindOnAFrameTimeline) {
    Sequencer* sec = Seq("Sec");
    Sequencer* real = Seq("Real");
    Sequencer* next = Seq("Next");
    Sequencer* eof = Seq("Eof");
    Sequencer* until = Seq("Until");
    Sequencer* nest = Seq("Nest");
    Sequencer* wait = Seq("Await");
    sec->StartCoroutine(sec->SecondsCo(0.5));
    real->StartCoroutine(real->RealSecondsCo(0.25));
    next->StartCoroutine(next->NextFrameCo());
    eof->StartCoroutine(eof->EndOfFrameCo());
    until->StartCoroutine(until->UntilCo());
    nest->StartCoroutine(nest->OuterCo());
    wait->StartCoroutine(wait->AwaitStartedCo());
    world.RunFrames(5);
    // Set after frame 5, so the condition is first seen true in frame 6. The 35 frames that follow
    // take the run to frame 40, past the longest wait.
    until->ready = true;
    world.RunFrames(35);

    EXPECT_EQ(Notes("Sec"), (Lines{"Sec.begin@0", "Sec.end@30"}));
    EXPECT_EQ(Notes("Real"), (Lines{"Real.begin@0", "Real.end@15"}));
    EXPECT_EQ(Notes("Next"), (Lines{"Next.begin@0", "Next.next@1", "Next.next@2"}));
    // The first end of frame after the start belongs to frame 1. The next-frame wait then resumes
    // in frame 2, early enough for that frame's own end to serve the last wait.
    EXPECT_EQ(Notes("Eof"), (Lines{"Eof.begin@0", "Eof.eof@1", "Eof.next@2", "Eof.eof@2"}));
    EXPECT_EQ(Notes("Until"), (Lines{"Until.begin@0", "Until.until@6", "Until.again@6"}));
    EXPECT_EQ(Notes("Nest"), (Lines{"Nest.outer.begin@0", "Nest.inner.begin@0", "Nest.inner.end@30",
                                    "Nest.outer.after@30", "Nest.outer.end@31"}));
    EXPECT_EQ(journal.Count("~inner"), 1);
    EXPECT_EQ(journal.Count("~outer"), 1);
    EXPECT_EQ(Notes("Await"), (Lines{"Await.waiter.begin@0", "Await.worker.begin@0", "Await.worker.end@30",
                                     "Await.waiter.after@30"}));
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

TEST_F(CoroutineTest, WaitsResumeAtTheirPointOfTheFrame) {
    // A wait begun during Update: the next-frame kinds resume in a later frame, end-of-frame in this one.
    Sequencer* s = Seq("S");
    s->on["Update"] = [](Probe& self) {
        auto& me = static_cast<Sequencer&>(self);
        if (self.world().time.FrameCount() == 2) {
            me.StartCoroutine(me.NextFrameCo());
            me.StartCoroutine(me.EndOfFrameCo());
        }
    };
    s->on["LateUpdate"] = [](Probe& self) { self.NoteAt("late"); };
    world.RunFrames(3);
    // Both sequences begin in the Update of frame 2, hence the doubled lines. In frame 3 both
    // next-frame waits resume before LateUpdate, and the end-of-frame wait after it.
    EXPECT_EQ(Notes("S"), (Lines{"S.late@1", "S.begin@2", "S.begin@2", "S.late@2", "S.eof@2", "S.next@3",
                                 "S.next@3", "S.late@3", "S.eof@3"}));
}

TEST_F(CoroutineTest, AWaitOfZeroOrLessResumesNextFrame) {
    struct Case {
        const char* name;
        double seconds;
        bool real;
    } cases[] = {{"Zero", 0.0, false}, {"Negative", -1.0, false}, {"RealZero", 0.0, true}};
    for (const Case& c : cases) {
        Sequencer* s = Seq(c.name);
        s->on["Update"] = [c](Probe& self) {
            auto& me = static_cast<Sequencer&>(self);
            // Without this check each frame would start another sequence and add more notes.
            if (self.world().time.FrameCount() != 1) return;
            me.StartCoroutine(c.real ? me.RealSecondsCo(c.seconds) : me.SecondsCo(c.seconds));
        };
    }
    world.RunFrames(3);
    for (const Case& c : cases) {
        const std::string n = c.name;
        // Even with nothing to wait for, the end note belongs to the following frame, never to
        // frame 1 itself.
        EXPECT_EQ(Notes(n), (Lines{n + ".begin@1", n + ".end@2"}));
    }
}

// The real wait runs out at frame 30, in the middle of the standstill. The game wait has 10 of its
// 30 frames' worth behind it at frame 60 and gets through the other 20 in ten double-speed frames,
// ending at 70.
TEST_F(CoroutineTest, GameSecondsStandStillAtTimeScaleZeroRealSecondsRunOn) {
    Sequencer* game = Seq("Game");
    Sequencer* real = Seq("Real");
    Sequencer* fast = Seq("Fast");
    game->StartCoroutine(game->SecondsCo(0.5));
    real->StartCoroutine(real->RealSecondsCo(0.5));
    world.RunFrames(10);
    world.time.SetTimeScale(0.0f);
    world.RunFrames(50);
    EXPECT_EQ(Notes("Game"), (Lines{"Game.begin@0"}));
    world.time.SetTimeScale(2.0f);
    fast->StartCoroutine(fast->SecondsCo(0.5));  // 0.5 game seconds in 15 frames
    // Nine frames at double speed add 18/60, making 28/60 in all, just short of the half second.
    world.RunFrames(9);
    EXPECT_EQ(Notes("Game"), (Lines{"Game.begin@0"}));
    world.Step();  // game time reaches 10/60 + 20/60 = 0.5
    EXPECT_EQ(Notes("Game"), (Lines{"Game.begin@0", "Game.end@70"}));
    world.RunFrames(5);
    EXPECT_EQ(Notes("Real"), (Lines{"Real.begin@0", "Real.end@30"}));
    EXPECT_EQ(Notes("Fast"), (Lines{"Fast.begin@60", "Fast.end@75"}));
}

TEST_F(CoroutineTest, FirstStepRunsInsideStartCoroutine) {
    Sequencer* s = Seq("S");
    const engine::Coroutine c = s->StartCoroutine(s->CountCo(3));
    EXPECT_EQ(s->steps, 1);
    EXPECT_FALSE(c.IsFinished());
    EXPECT_NE(c.Id(), 0u);
    world.RunFrames(2);
    EXPECT_EQ(s->steps, 3);
    EXPECT_FALSE(c.IsFinished());
    // The third wait ends here; the loop has no turns left, so the body returns.
    world.Step();
    EXPECT_TRUE(c.IsFinished());

    // One that never waits is finished when the call returns.
    const engine::Coroutine quick = s->StartCoroutine(s->CountCo(0));
    EXPECT_TRUE(quick.IsFinished());
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

TEST_F(CoroutineTest, StopCoroutineAndStopAllCoroutines) {
    Sequencer* a = Seq("A");
    Sequencer* b = Seq("B");
    const engine::Coroutine one = a->StartCoroutine(a->CountCo(100));
    const engine::Coroutine two = a->StartCoroutine(a->CountCo(100));
    const engine::Coroutine other = b->StartCoroutine(b->CountCo(100));
    world.Step();
    // Each of the two sequences counted once when started and once in this frame.
    EXPECT_EQ(a->steps, 4);

    a->StopCoroutine(one);
    EXPECT_TRUE(one.IsFinished());
    EXPECT_FALSE(two.IsFinished());
    world.Step();
    EXPECT_EQ(a->steps, 5) << "only the other sequence goes on";

    a->StopAllCoroutines();
    a->StopCoroutine(one);  // stopping twice is harmless
    world.RunFrames(3);
    EXPECT_EQ(a->steps, 5);
    EXPECT_TRUE(two.IsFinished());
    EXPECT_FALSE(other.IsFinished()) << "another component's sequences are not touched";
    // One count from the start and one for each of the five frames run since.
    EXPECT_EQ(b->steps, 6);
}

TEST_F(CoroutineTest, AwaitedSequenceStoppedReleasesTheWaiter) {
    Sequencer* s = Seq("S");
    const engine::Coroutine waiter = s->StartCoroutine(s->AwaitStartedCo());
    world.RunFrames(3);
    // Stopping everything of the component drops the waiter and the worker it awaits.
    s->StopAllCoroutines();
    EXPECT_TRUE(waiter.IsFinished());
    EXPECT_EQ(journal.Count("~worker"), 1);

    Sequencer* w = Seq("W");
    // Ten seconds is far longer than the test runs, so only the stop can release the waiter.
    engine::Coroutine worker = w->StartCoroutine(w->InnerCo("worker", 10.0));
    Sequencer* v = Seq("V");
    // A static function keeps its arguments in the coroutine frame. Captures of a lambda coroutine
    // would live in the lambda object, which may be gone when the sequence resumes.
    struct Waiter {
        static engine::Co AwaitCo(Sequencer* me, engine::Coroutine c) {
            co_await c;
            me->NoteAt("released");
        }
    };
    v->StartCoroutine(Waiter::AwaitCo(v, worker));
    world.Step();
    const std::int64_t stoppedAfter = world.time.FrameCount();
    w->StopCoroutine(worker);
    world.Step();
    // The waiter is not resumed inside StopCoroutine but in the frame after it.
    EXPECT_EQ(Notes("V"), (Lines{"V.released@" + std::to_string(stoppedAfter + 1)}));
}

TEST_F(CoroutineTest, DroppedWhenTheOwnerIsDeactivatedNotWhenDisabled) {
    Sequencer* parent = Seq("P");
    Sequencer* kid = MakeProbe<Sequencer>("K", &parent->gameObject());
    const engine::Coroutine p = parent->StartCoroutine(parent->CountCo(100));
    const engine::Coroutine k = kid->StartCoroutine(kid->CountCo(100));
    world.Step();

    kid->SetEnabled(false);  // disabling keeps sequences
    world.Step();
    EXPECT_EQ(kid->steps, 3);

    // Only the parent is switched off, yet the kid becomes inactive with it and loses its sequence
    // too.
    parent->gameObject().SetActive(false);
    EXPECT_TRUE(p.IsFinished());
    EXPECT_TRUE(k.IsFinished());
    // Switching the object on again brings nothing back: both counts stay at the 3 reached by one
    // start and two frames.
    parent->gameObject().SetActive(true);
    world.RunFrames(3);
    EXPECT_EQ(parent->steps, 3) << "a dropped sequence never resumes";
    EXPECT_EQ(kid->steps, 3);
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

TEST_F(CoroutineTest, RefusedOnAnInactiveObjectWithAnErrorLine) {
    // The object itself is inactive under an active parent, and the error has to name it by its
    // full path.
    auto* s = MakeDormantProbe<Sequencer>("Sleeper", Make("Bed"));
    const engine::Coroutine c = s->StartCoroutine(s->CountCo(5));
    EXPECT_TRUE(c.IsFinished());
    EXPECT_EQ(s->steps, 0) << "not even the first step runs";
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_TRUE(world.log.Contains("/Bed/Sleeper", true));
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

TEST_F(CoroutineTest, ASequenceThatStopsItselfRunsToItsNextWaitAndNeverAgain) {
    for (bool all : {false, true}) {
        Sequencer* s = Seq(all ? "All" : "One");
        s->self = s->StartCoroutine(s->SelfStopCo(all));
        world.RunFrames(3);
        const std::string n = s->Tag();
        // The step that stops the sequence runs in the first of the three frames, so its note is
        // two behind the current count: frame 1 in the first turn, frame 4 in the second.
        EXPECT_EQ(Notes(n), (Lines{n + ".after stop@" + std::to_string(world.time.FrameCount() - 2)})) << n;
        EXPECT_TRUE(s->self.IsFinished());
    }
    EXPECT_EQ(journal.Count("~self"), 2);
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

TEST_F(CoroutineTest, ASequenceThatDestroysItsOwner) {
    for (bool immediate : {true, false}) {
        Sequencer* s = Seq(immediate ? "Now" : "Later");
        engine::Ref<Sequencer> ref(s);
        const engine::Coroutine c = s->StartCoroutine(s->SelfDestroyCo(immediate));
        world.Step();
        EXPECT_FALSE(ref);
        EXPECT_TRUE(c.IsFinished());
        world.RunFrames(2);
        // The name is worked out again because the component is gone and can no longer be asked
        // for its tag.
        const std::string n = immediate ? "Now" : "Later";
        EXPECT_EQ(Notes(n), (Lines{n + ".after destroy@" + std::to_string(world.time.FrameCount() - 2)}));
        EXPECT_EQ(journal.Count(n + ".OnDestroy"), 1);
    }
    EXPECT_EQ(journal.Count("~self"), 2);
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

TEST_F(CoroutineTest, KillingWhileNestedUnwindsEachFrameOnce) {
    enum class Kill { Stop, StopAll, Deactivate, Destroy, DestroyImmediate };
    for (Kill kill : {Kill::Stop, Kill::StopAll, Kill::Deactivate, Kill::Destroy, Kill::DestroyImmediate}) {
        // Every turn reuses the name "S", so lines from the previous turn would be counted again.
        journal.Take();
        Sequencer* s = Seq("S");
        const engine::Ref<Sequencer> ref(s);
        const engine::Coroutine c = s->StartCoroutine(s->OuterCo());
        // Ten frames leave the inner body in the middle of its 30-frame wait, with both coroutine
        // frames alive.
        world.RunFrames(10);
        ASSERT_EQ(journal.Count("~inner"), 0);
        switch (kill) {
            case Kill::Stop:
                s->StopCoroutine(c);
                break;
            case Kill::StopAll:
                s->StopAllCoroutines();
                break;
            case Kill::Deactivate:
                s->gameObject().SetActive(false);
                break;
            case Kill::Destroy:
                world.Destroy(&s->gameObject());
                break;
            case Kill::DestroyImmediate:
                world.DestroyImmediate(&s->gameObject());
                break;
        }
        // Runs past the frame in which the inner wait would have ended, so a sequence that was not
        // dropped would show itself. The deferred destroy also takes place in here.
        world.RunFrames(30);
        const std::string k = std::to_string(int(kill));
        // The exact list checks both the order, inner before outer, and that neither frame is
        // destroyed twice.
        EXPECT_EQ(journal.With("~"), (Lines{"~inner", "~outer"})) << "kill " << k;
        EXPECT_TRUE(journal.With("S.inner.end").empty()) << "kill " << k;
        EXPECT_TRUE(c.IsFinished()) << "kill " << k;
        EXPECT_EQ(world.scheduler.ActiveCount(), 0u) << "kill " << k;
        // After the stop and deactivate cases the object still exists and is removed before the
        // next turn makes another "S".
        if (ref) world.DestroyImmediate(&ref->gameObject());
    }
}

TEST_F(CoroutineTest, ANestedStepThatDestroysTheOwnerEndsTheWholeChain) {
    Sequencer* s = Seq("S");
    const engine::Coroutine c = s->StartCoroutine(s->KillFromInsideCo());
    // The kill comes in frame 1 and the wait after it would end about 60 frames later, so 90
    // frames would reveal a wrong resume.
    world.RunFrames(90);
    EXPECT_TRUE(c.IsFinished());
    EXPECT_EQ(journal.With("~"), (Lines{"~inner", "~outer"}));
    EXPECT_TRUE(Notes("S").empty());
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
}

}  // namespace
}  // namespace enginetest
