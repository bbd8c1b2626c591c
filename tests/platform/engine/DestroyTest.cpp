// Destroying objects and components: which callbacks run, when, and what is dropped with them.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

// Puts probes into different states, destroys their objects or components, and compares the
// journal with the expected lines. DestroyImmediate acts within the call, while Destroy leaves a
// request that the next Step carries out after the frame's normal callbacks. Where setup lines
// would get in the way, a test steps once and empties the journal before it destroys anything.
// Refs and coroutine handles are what may still be asked afterwards, since raw pointers to
// destroyed probes are no longer valid.
class DestroyTest : public EngineTest {};

TEST_F(DestroyTest, CallsOnDisableOnlyIfEnabledAndOnDestroyOnlyIfAwoken) {
    Probe* live = MakeProbe("Live");
    Probe* off = MakeProbe("Off");
    off->SetEnabled(false);
    Probe* asleep = MakeDormantProbe("Asleep");  // never active, never woken
    engine::GameObject* shut = Make("Shut");     // woken, then its object switched off
    shut->AddComponent<Probe>();
    shut->SetActive(false);
    world.Step();
    journal.Take();

    for (engine::GameObject* go : {&live->gameObject(), &off->gameObject(), &asleep->gameObject(), shut})
        world.DestroyImmediate(go);
    // Live gets both calls. Off was disabled before and Shut had its OnDisable when it was
    // switched off, so each has only OnDestroy left. Asleep never woke and gets neither.
    EXPECT_EQ(journal.Take(), (Lines{"Live.OnDisable", "Live.OnDestroy", "Off.OnDestroy", "Shut.OnDestroy"}));
    world.Step();
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(DestroyTest, DeferredDestroyRunsAtTheEndOfTheFrameWithTheChildren) {
    Probe* parent = MakeProbe("Parent");
    MakeProbe("Child", &parent->gameObject());
    world.Step();
    journal.Take();

    engine::Ref<engine::GameObject> ref = &parent->gameObject();
    world.Destroy(&parent->gameObject());
    world.Destroy(&parent->gameObject());  // twice is once
    EXPECT_TRUE(parent->gameObject().IsPendingDestroy());
    EXPECT_TRUE(journal.lines.empty());
    world.Step();
    const Lines lines = journal.Take();
    // Still updated in the frame of the request, destroyed after it; each callback once.
    const Lines tail(lines.end() - 4, lines.end());
    // The whole tree is disabled before anything in it is destroyed, and the parent goes first in
    // both passes.
    EXPECT_EQ(tail, (Lines{"Parent.OnDisable", "Child.OnDisable", "Parent.OnDestroy", "Child.OnDestroy"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Parent.Update"), 1);
    EXPECT_FALSE(ref);
    world.DestroyImmediate(ref.Get());  // already gone: nothing
    world.Step();
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(DestroyTest, DestroyingAComponentKeepsItsObjectRunning) {
    Probe* doomed = MakeProbe("Host");
    // Both probes sit on one object and would otherwise share its name as their tag.
    doomed->tag = "doomed";
    auto* keeper = doomed->gameObject().AddComponent<Probe>();
    keeper->tag = "keeper";
    world.Step();
    journal.Take();
    world.Destroy(doomed);
    world.Step();
    EXPECT_EQ(journal.Take(),
              (Lines{"doomed.Update", "keeper.Update", "doomed.LateUpdate", "keeper.LateUpdate",
                     "doomed.OnGUI", "keeper.OnGUI", "doomed.OnDisable", "doomed.OnDestroy"}));
    world.Step();
    EXPECT_EQ(journal.Take(), (Lines{"keeper.Update", "keeper.LateUpdate", "keeper.OnGUI"}));
}

TEST_F(DestroyTest, ObjectDestroyedBeforeItsFirstFrameNeverStarts) {
    Probe* p = MakeProbe("Brief");
    world.Destroy(&p->gameObject());
    world.Step();
    // The journal was not emptied, so the calls made inside MakeProbe are listed too. A full step
    // ran, yet there is no Start or Update.
    EXPECT_EQ(journal.Take(), (Lines{"Brief.Awake", "Brief.OnEnable", "Brief.OnDisable", "Brief.OnDestroy"}));
}

TEST_F(DestroyTest, DestroysRequestedWhileDestroyingHappenInTheSameFrame) {
    Probe* first = MakeProbe("First");
    Probe* second = MakeProbe("Second");
    // The second object (not only its probe) is destroyed from the first one's OnDestroy.
    engine::Ref<engine::GameObject> next(&second->gameObject());
    engine::Ref<Probe> nextProbe(second);
    // This request is made while the step is already destroying objects, so it must be picked up
    // by the same pass and not left for the next frame. The Ref is captured by reference and
    // outlives the step.
    first->on["OnDestroy"] = [&next](Probe& self) { self.world().Destroy(next.Get()); };
    world.Step();
    journal.Take();
    world.Destroy(&first->gameObject());
    world.Step();
    EXPECT_FALSE(next);
    EXPECT_FALSE(nextProbe);
    EXPECT_EQ(journal.Count("Second.OnDestroy"), 1);
    EXPECT_TRUE(world.ActiveScene().Roots().empty());
}

TEST_F(DestroyTest, SequencesOfADestroyedObjectAreDropped) {
    auto* deferred = MakeProbe<Ticker>("Deferred");
    auto* immediate = MakeProbe<Ticker>("Immediate");
    const engine::Coroutine a = deferred->StartCoroutine(deferred->TickCo("tick"));
    const engine::Coroutine b = immediate->StartCoroutine(immediate->TickCo("tick"));
    world.Step();
    EXPECT_EQ(journal.Count("Deferred.tick@1"), 1);
    EXPECT_EQ(journal.Count("Immediate.tick@1"), 1);
    EXPECT_EQ(world.scheduler.ActiveCount(), 2u);

    world.Destroy(&deferred->gameObject());
    world.DestroyImmediate(&immediate->gameObject());
    // The immediate destroy has finished its sequence by the time it returns; the deferred one
    // keeps its own until the end of the coming frame.
    EXPECT_TRUE(b.IsFinished());
    EXPECT_FALSE(a.IsFinished());
    world.Step();
    EXPECT_EQ(journal.Count("Deferred.tick@2"), 1) << "a deferred destroy lets this frame run";
    EXPECT_EQ(journal.Count("Immediate.tick@2"), 0);
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(world.scheduler.ActiveCount(), 0u);
    journal.Take();
    // Further frames would show new tick lines if either sequence were still being resumed.
    world.RunFrames(3);
    EXPECT_TRUE(journal.With("Deferred.tick").empty());
    EXPECT_TRUE(journal.With("Immediate.tick").empty());
}

}  // namespace
}  // namespace enginetest
