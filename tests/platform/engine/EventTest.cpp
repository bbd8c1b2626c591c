// Event<Sender>: handlers added and removed by identity, changes while raising, destroyed targets;
// ActionList order.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

/// A plain (non-engine) listener with two handlers and hooks to change the event while it is raised.
class Listener {
public:
    Listener(std::string name, Lines* out) : name(std::move(name)), out(out) {}
    // The address of args is kept, not a copy, so a test can check which object was passed. The
    // pointer is compared and never dereferenced, so it may outlive the raise.
    void OnA(int sender, const engine::EventArgs& args) {
        lastArgs = &args;
        out->push_back(name + ".A(" + std::to_string(sender) + ")");
        // The hook runs after the line is logged, so a handler that removes itself or clears the
        // event still shows up in the calls.
        if (duringA) duringA();
    }
    void OnB(int sender, const engine::EventArgs&) {
        out->push_back(name + ".B(" + std::to_string(sender) + ")");
        if (duringB) duringB();
    }
    std::string name;
    // Not owned: several listeners write to the same list, which gives one sequence across
    // objects.
    Lines* out;
    const engine::EventArgs* lastArgs = nullptr;
    std::function<void()> duringA, duringB;
};

class EventTest : public ::testing::Test {
protected:
    Lines calls;
    engine::Event<int> event;
    Listener one{"one", &calls};
    Listener two{"two", &calls};
    // Clears the log first, so the result holds the calls of this raise alone.
    Lines Raise(int sender) {
        calls.clear();
        event.Raise(sender);
        return calls;
    }
};

TEST_F(EventTest, RaisingWithoutHandlersDoesNothing) {
    EXPECT_TRUE(event.IsEmpty());
    EXPECT_TRUE(Raise(1).empty());
}

TEST_F(EventTest, CallsHandlersInOrderWithSenderAndArgs) {
    event.Add(&one, &Listener::OnA);
    event.Add(&two, &Listener::OnB);
    const engine::EventArgs args;
    // Raised directly, because the Raise helper passes no args.
    event.Raise(7, args);
    EXPECT_EQ(calls, (Lines{"one.A(7)", "two.B(7)"}));
    EXPECT_EQ(one.lastArgs, &args);
    event.Raise(8);
    // A raise without args hands out the one shared EventArgs::Empty, so the address is compared
    // here too.
    EXPECT_EQ(one.lastArgs, &engine::EventArgs::Empty);
}

TEST_F(EventTest, RemovesByObjectAndMethodIdentity) {
    event.Add(&one, &Listener::OnA);
    event.Add(&one, &Listener::OnB);  // same object, another method
    event.Add(&two, &Listener::OnA);  // same method, another object
    event.Remove(&one, &Listener::OnA);
    EXPECT_EQ(Raise(1), (Lines{"one.B(1)", "two.A(1)"}));
    // Object two and method OnB are both known to the event, but in different entries. A removal
    // has to match the pair, so the count stays at 2.
    event.Remove(&two, &Listener::OnB);  // never added: nothing happens
    EXPECT_EQ(event.Count(), 2u);
    event.Remove(&two, &Listener::OnA);
    event.Remove(&one, &Listener::OnB);
    EXPECT_TRUE(event.IsEmpty());
    EXPECT_TRUE(Raise(1).empty());
}

TEST_F(EventTest, AddedTwiceIsCalledTwiceAndRemovedOneAtATime) {
    event.Add(&one, &Listener::OnA);
    event.Add(&one, &Listener::OnA);
    EXPECT_EQ(Raise(3), (Lines{"one.A(3)", "one.A(3)"}));
    // Duplicates are separate entries and a removal takes one of them: two calls become one, not
    // none.
    event.Remove(&one, &Listener::OnA);
    EXPECT_EQ(Raise(3), (Lines{"one.A(3)"}));
}

TEST_F(EventTest, AHandlerRemovedDuringARaiseIsNotCalledAgain) {
    Listener three{"three", &calls};
    // One removes itself and the later handler three; two stays.
    one.duringA = [&] {
        event.Remove(&one, &Listener::OnA);
        event.Remove(&three, &Listener::OnA);
    };
    event.Add(&one, &Listener::OnA);
    event.Add(&two, &Listener::OnA);
    event.Add(&three, &Listener::OnA);
    // Three was registered when the raise began but is gone before its turn, so it is skipped. Two
    // still runs although the entry in front of it has just been removed, so a removal must not
    // shift the raise past a neighbour.
    EXPECT_EQ(Raise(1), (Lines{"one.A(1)", "two.A(1)"}));
    EXPECT_EQ(Raise(2), (Lines{"two.A(2)"}));
}

TEST_F(EventTest, AHandlerAddedDuringARaiseWaitsForTheNextRaise) {
    bool added = false;
    one.duringA = [&] {
        // The hook runs again in the second raise. Without this guard that raise would add another
        // entry for two, left waiting for a third.
        if (added) return;
        added = true;
        event.Add(&two, &Listener::OnB);
    };
    event.Add(&one, &Listener::OnA);
    EXPECT_EQ(Raise(1), (Lines{"one.A(1)"}));
    EXPECT_EQ(Raise(2), (Lines{"one.A(2)", "two.B(2)"}));
}

TEST_F(EventTest, ClearingDuringARaiseStopsTheRest) {
    // Clearing acts on the raise in progress: one has already logged its call, two is still ahead
    // and is never reached.
    one.duringA = [&] { event.Clear(); };
    event.Add(&one, &Listener::OnA);
    event.Add(&two, &Listener::OnA);
    EXPECT_EQ(Raise(1), (Lines{"one.A(1)"}));
    EXPECT_TRUE(event.IsEmpty());
}

/// A component that listens; its target object can be destroyed.
class Hearer : public Probe {
public:
    void OnPing(engine::GameObject* sender, const engine::EventArgs&) { Note("heard " + sender->Name()); }
};

class EventTargetTest : public EngineTest {};

TEST_F(EventTargetTest, ADestroyedTargetIsSkippedAndDropped) {
    engine::Event<engine::GameObject*> event;
    auto* early = MakeProbe<Hearer>("Early");
    auto* gone = MakeProbe<Hearer>("Gone");
    auto* late = MakeProbe<Hearer>("Late");
    engine::GameObject* sender = Make("Sender");
    for (Hearer* h : {early, gone, late}) event.Add(h, &Hearer::OnPing);
    world.DestroyImmediate(&gone->gameObject());
    // Drops the wake and destroy lines, so the next Take holds what the raise itself logged.
    journal.Take();
    event.Raise(sender);
    EXPECT_EQ(journal.Take(), (Lines{"Early.heard Sender", "Late.heard Sender"}));
    // Three handlers were added. After the raise the dead one no longer counts, without any Remove
    // call.
    EXPECT_EQ(event.Count(), 2u);

    // A target destroyed by an earlier handler of the same raise is skipped as well.
    engine::Event<engine::GameObject*> second;
    // A plain struct, not an engine object, so the event has to take both kinds of target.
    struct Killer {
        engine::World* world;
        engine::GameObject* victim;
        void OnPing(engine::GameObject*, const engine::EventArgs&) { world->DestroyImmediate(victim); }
    } killer{&world, &late->gameObject()};
    // Killer goes in first so that its victim's entry is still ahead when it is destroyed.
    second.Add(&killer, &Killer::OnPing);
    second.Add(late, &Hearer::OnPing);
    second.Add(early, &Hearer::OnPing);
    second.Raise(sender);
    // The destroy lines come from inside the raise, ahead of Early's. Late is destroyed before its
    // turn and never logs "heard".
    EXPECT_EQ(journal.Take(), (Lines{"Late.OnDisable", "Late.OnDestroy", "Early.heard Sender"}));
}

TEST(ActionListTest, RunsActionsInOrderAndAddedOnesNextTime) {
    engine::ActionList list;
    Lines calls;
    list.Invoke();  // empty: nothing
    list.AddListener([&] { calls.push_back("first"); });
    list.AddListener([&] {
        calls.push_back("second");
        // The count limits this to one addition: it is 2 in the first Invoke and 3 in the second,
        // so "third" is added once and first runs in the second Invoke.
        if (list.Count() == 2) list.AddListener([&] { calls.push_back("third"); });
    });
    list.Invoke();
    EXPECT_EQ(calls, (Lines{"first", "second"}));
    calls.clear();
    list.Invoke();
    EXPECT_EQ(calls, (Lines{"first", "second", "third"}));
    list.RemoveAllListeners();
    calls.clear();
    list.Invoke();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace enginetest
