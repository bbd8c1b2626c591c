// The order of one frame: time, input hooks, starts, updates, timed sequences and due calls,
// navigation hooks, late updates, drawing, end-of-frame sequences, deferred destroys, a requested
// scene load, end-of-frame hooks.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "support/TempDir.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Each sequence waits once and then writes a line, so the journal shows at which point of the
// frame that kind of wait resumes.
class Stepper : public Probe {
public:
    engine::Co NextFrameCo() {
        co_await engine::NextFrame();
        Note("next-frame sequence");
    }
    engine::Co SecondsCo(double s) {
        co_await engine::WaitSeconds(s);
        Note("seconds sequence");
    }
    engine::Co EndOfFrameCo() {
        co_await engine::EndOfFrame();
        Note("end-of-frame sequence");
    }
    void Called() { Note("invoked"); }
};

/// A content folder with a build list and one scene, "Next", holding a probe "Newcomer".
class ContentFolder {
public:
    ContentFolder() {
        fs::create_directories(root / "scenes");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the world is pointed at the folder.
        std::ofstream(root / "build-list.json") << R"({"scenes": ["Next"]})";
        std::ofstream(root / "scenes" / "Next.json")
            << nlohmann::json{{"kind", "scene"}, {"objects", {ProbeObject("Newcomer")}}}.dump();
    }
    std::string Path() const { return root.string(); }

private:
    testsupport::TempDir tmp{"frame-order"};
    // Built from tmp.path, so tmp must stay declared above it: members are initialised in
    // declaration order.
    const fs::path root = tmp.path;
};

class FrameOrderTest : public EngineTest {
protected:
    // Content is a member and therefore already written when this body runs. The logging hooks go
    // in before those of a test, so their lines come first within a phase.
    FrameOrderTest() {
        world.SetContentRoot(content.Path());
        for (auto [phase, name] : {std::pair{engine::FramePhase::Input, "Input"},
                                   std::pair{engine::FramePhase::Navigation, "Navigation"},
                                   std::pair{engine::FramePhase::Draw, "Draw"},
                                   std::pair{engine::FramePhase::EndOfFrame, "EndOfFrame"}}) {
            const std::string line = std::string("hook.") + name;
            // The line is captured by value because it ends with the loop pass, while the hook
            // lives on in the world.
            world.AddFrameHook(phase, [this, line] { journal.Add(line); });
        }
    }
    ContentFolder content;
};

TEST_F(FrameOrderTest, OneFrameRunsItsStepsInOrder) {
    auto* actor = MakeProbe<Stepper>("Actor");
    Probe* victim = MakeProbe("Victim");
    Probe* keeper = MakeProbe("Keeper");
    // Keeper moves to the persistent scene and so survives the load requested below. Actor and
    // Victim stay in the scene that is replaced.
    world.DontDestroyOnLoad(&keeper->gameObject());
    // Uses up the Start calls, so frame 2 shows none.
    world.Step();

    // Everything below is due in frame 2.
    actor->StartCoroutine(actor->NextFrameCo());
    // One default step of game time, 1/60 s, so the wait started after frame 1 ends in frame 2.
    // The Invoke below uses the same delay.
    actor->StartCoroutine(actor->SecondsCo(1.0 / 60.0));
    actor->StartCoroutine(actor->EndOfFrameCo());
    actor->Invoke(&Stepper::Called, 1.0f / 60.0f);
    // A Ref turns false once its target is destroyed, which a plain pointer could not show. The
    // hook captures it by reference, so it must outlive the step.
    engine::Ref<Probe> victimRef(victim);
    actor->on["Update"] = [&victimRef](Probe& self) {
        // Both requests are deferred. Victim still gets its Update, LateUpdate and OnGUI in this
        // frame, and the load is merely pending when the next line asks.
        self.world().Destroy(victimRef.Get());
        self.world().LoadScene("Next");
        self.Note(self.world().IsSceneLoadPending() ? "load pending" : "no load pending");
    };
    journal.Take();
    world.Step();
    // Due sequences resume after all updates and before the invoked call. End-of-frame sequences
    // still run ahead of the deferred destroys, and the destroys ahead of the scene load. Keeper
    // has no OnDisable line because the load leaves it alone.
    EXPECT_EQ(journal.Take(), (Lines{
                                  "hook.Input",
                                  "Actor.Update",
                                  "Actor.load pending",
                                  "Victim.Update",
                                  "Keeper.Update",
                                  "Actor.next-frame sequence",
                                  "Actor.seconds sequence",
                                  "Actor.invoked",
                                  "hook.Navigation",
                                  "Actor.LateUpdate",
                                  "Victim.LateUpdate",
                                  "Keeper.LateUpdate",
                                  "hook.Draw",
                                  "Actor.OnGUI",
                                  "Victim.OnGUI",
                                  "Keeper.OnGUI",
                                  "Actor.end-of-frame sequence",
                                  "Victim.OnDisable",  // deferred destroys
                                  "Victim.OnDestroy",
                                  "Actor.OnDisable",  // the scene load: the old scene goes...
                                  "Actor.OnDestroy",
                                  "Newcomer.Awake",  // ...and the new one wakes
                                  "Newcomer.OnEnable",
                                  "hook.EndOfFrame",
                              }));
    EXPECT_FALSE(world.IsSceneLoadPending());
    EXPECT_EQ(world.ActiveScene().Name(), "Next");
    // "Next" is the first entry of the build list, hence index 0.
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
    EXPECT_FALSE(victimRef);

    world.Step();
    // Newcomer woke at the end of the previous frame, so it starts here, before any update. Keeper
    // is not started again and goes first in each pass because it was created earlier.
    EXPECT_EQ(journal.Take(), (Lines{"hook.Input", "Newcomer.Start", "Keeper.Update", "Newcomer.Update",
                                     "hook.Navigation", "Keeper.LateUpdate", "Newcomer.LateUpdate",
                                     "hook.Draw", "Keeper.OnGUI", "Newcomer.OnGUI", "hook.EndOfFrame"}));
    EXPECT_EQ(keeper->gameObject().GetScene(), &world.PersistentScene());
    EXPECT_EQ(world.Find("Keeper"), &keeper->gameObject());
}

TEST_F(FrameOrderTest, TimeAndInputAreFreshBeforeTheFirstHook) {
    Probe* p = MakeProbe("P");
    world.AddFrameHook(engine::FramePhase::Input, [this] {
        journal.Add("input hook sees frame " + std::to_string(world.time.FrameCount()) +
                    (world.input.GetKeyDown(engine::Key::Space) ? " with space down" : ""));
    });
    p->on["Update"] = [](Probe& self) {
        // Scaled and rounded to a whole number so that float error cannot change the text: 0.1 s *
        // 600 = 60, and adding 0.5 before truncating absorbs a value slightly below 60.
        self.Note("frame " + std::to_string(self.world().time.FrameCount()) + ", dt " +
                  std::to_string(int(self.world().time.DeltaTime() * 600.0f + 0.5f)));
    };
    // Pressed before the step. The hook runs in the Input phase of that step and must already see
    // the key down and the frame counted as 1.
    world.input.Press(engine::Key::Space);
    world.Step(0.1);
    EXPECT_EQ(journal.Count("input hook sees frame 1 with space down"), 1);
    EXPECT_EQ(journal.Count("P.frame 1, dt 60"), 1);
}

TEST_F(FrameOrderTest, HooksOfAPhaseRunInTheOrderAddedUntilRemoved) {
    const int first = world.AddFrameHook(engine::FramePhase::Draw, [this] { journal.Add("first"); });
    // Declared ahead of the hook because the lambda reads it by reference. The id is assigned when
    // AddFrameHook returns, well before the step that runs the hook.
    int once = 0;
    once = world.AddFrameHook(engine::FramePhase::Draw, [this, &once] {
        journal.Add("once");
        world.RemoveFrameHook(once);  // a hook may remove itself while it runs
    });
    world.AddFrameHook(engine::FramePhase::Draw, [this] { journal.Add("last"); });
    world.Step();
    // "last" must still run although the hook before it removed itself during the same pass.
    EXPECT_EQ(journal.Take(), (Lines{"hook.Input", "hook.Navigation", "hook.Draw", "first", "once", "last",
                                     "hook.EndOfFrame"}));
    world.RemoveFrameHook(first);
    world.Step();
    EXPECT_EQ(journal.Take(),
              (Lines{"hook.Input", "hook.Navigation", "hook.Draw", "last", "hook.EndOfFrame"}));
}

TEST_F(FrameOrderTest, ALoadRequestedTwiceInAFrameLoadsOnceAndABadOneKeepsTheScene) {
    MakeProbe("Old");
    world.LoadScene("Missing");
    world.LoadScene("Next");  // the last request of a frame wins
    // "Missing" was replaced before any load was tried, which is why no error is logged for it
    // below.
    world.Step();
    EXPECT_EQ(world.ActiveScene().Name(), "Next");
    EXPECT_EQ(journal.Count("Newcomer.Awake"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 0);

    world.LoadScene("Missing");
    // Now the bad name is the final request. The load fails with one error line, and the current
    // scene and its objects stay.
    world.Step();
    EXPECT_EQ(world.ActiveScene().Name(), "Next");
    EXPECT_NE(world.Find("Newcomer"), nullptr);
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_TRUE(world.log.Contains("Missing", true));
}

}  // namespace
}  // namespace enginetest
