// Invoke: a method called after a delay of game seconds, dropped with its owner or by CancelInvoke.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

class Caller : public Probe {
public:
    void Ring() { NoteAt("ring"); }
    void Chime() { NoteAt("chime"); }
    void RingAgain() {
        NoteAt("again");
        Invoke(&Caller::Ring, 0.5f);
    }
};

class InvokeTest : public EngineTest {
protected:
    Lines Notes(const std::string& tag) const {
        Lines out;
        for (const std::string& l : journal.With(tag + "."))
            if (l.find('@') != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(InvokeTest, RunsAfterTheDelayInGameSeconds) {
    auto* c = MakeProbe<Caller>("C");
    c->Invoke(&Caller::Ring, 0.5f);
    c->Invoke(&Caller::Chime, 0.25f);
    world.RunFrames(40);
    EXPECT_EQ(Notes("C"), (Lines{"C.chime@15", "C.ring@30"}));

    // At half speed the same delay takes twice the frames; at speed 0 it never comes.
    world.time.SetTimeScale(0.5f);
    c->Invoke(&Caller::Ring, 0.5f);
    world.RunFrames(59);
    EXPECT_EQ(journal.With("C.ring").size(), 1u);
    world.Step();
    EXPECT_EQ(journal.Count("C.ring@100"), 1);
    world.time.SetTimeScale(0.0f);
    c->Invoke(&Caller::Chime, 0.1f);
    world.RunFrames(120);
    EXPECT_EQ(journal.With("C.chime").size(), 1u);
}

TEST_F(InvokeTest, DueCallsRunInDueOrderBeforeLateUpdate) {
    auto* c = MakeProbe<Caller>("C");
    c->on["LateUpdate"] = [](Probe& self) { self.NoteAt("late"); };
    c->Invoke(&Caller::Ring, 1.0f / 60.0f);
    c->Invoke(&Caller::Chime, 0.0f);  // also due in the first frame, and earlier
    world.Step();
    EXPECT_EQ(Notes("C"), (Lines{"C.chime@1", "C.ring@1", "C.late@1"}));
}

TEST_F(InvokeTest, ACalledMethodMayInvokeAgain) {
    auto* c = MakeProbe<Caller>("C");
    c->Invoke(&Caller::RingAgain, 0.5f);
    world.RunFrames(70);
    EXPECT_EQ(Notes("C"), (Lines{"C.again@30", "C.ring@60"}));
}

TEST_F(InvokeTest, DroppedWithItsOwnerAndByCancelInvoke) {
    auto* gone = MakeProbe<Caller>("Gone");
    auto* later = MakeProbe<Caller>("Later");
    auto* cancelled = MakeProbe<Caller>("Cancelled");
    auto* napping = MakeProbe<Caller>("Napping");
    for (Caller* c : {gone, later, cancelled, napping}) c->Invoke(&Caller::Ring, 0.5f);
    world.Step();
    world.DestroyImmediate(&gone->gameObject());
    world.Destroy(later);  // the component alone, at the end of this frame
    cancelled->CancelInvoke();
    napping->gameObject().SetActive(false);  // switching off keeps delayed calls
    world.RunFrames(60);
    EXPECT_TRUE(Notes("Gone").empty());
    EXPECT_TRUE(Notes("Later").empty());
    EXPECT_TRUE(Notes("Cancelled").empty());
    EXPECT_EQ(Notes("Napping"), (Lines{"Napping.ring@30"}));

    // Cancelling drops only what was pending: a later Invoke runs.
    cancelled->Invoke(&Caller::Chime, 0.1f);
    world.RunFrames(10);
    EXPECT_EQ(Notes("Cancelled").size(), 1u);
}

}  // namespace
}  // namespace enginetest
