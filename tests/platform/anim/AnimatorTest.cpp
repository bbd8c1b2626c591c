// The state-machine animator: triggers, bool transitions, update modes, speed, timed transitions and
// parameter names that are not there.

#include "AnimTestSupport.h"

namespace animtest {
namespace {

using anim::Animator;
using anim::AnimatorController;
using anim::AnimatorUpdateMode;
using anim::WrapMode;

// A box that shakes once per trigger and comes back to rest.
const char* kShakeGraph = R"({"kind": "asset", "type": "AnimatorController",
  "parameters": [{"name": "Shake", "type": "Trigger"}],
  "states": [{"name": "Still"}, {"name": "Shake", "clip": "Anims/Shake"}],
  "transitions": [{"from": "Still", "to": "Shake", "conditions": [{"parameter": "Shake"}]},
                  {"from": "Shake", "to": "Still", "exitTime": 1}]})";

// A soldier's locomotion on four bool parameters.
const char* kLocomotionGraph = R"({"kind": "asset", "type": "AnimatorController",
  "parameters": [{"name": "Idle", "type": "Bool", "default": true}, {"name": "Walk", "type": "Bool"},
                 {"name": "Run", "type": "Bool"}, {"name": "Attacking", "type": "Bool"}],
  "states": [{"name": "Idle", "clip": "Anims/Idle"}, {"name": "Walk", "clip": "Anims/Walk"},
             {"name": "Run", "clip": "Anims/Run"}, {"name": "Attack", "clip": "Anims/Fire"}],
  "defaultState": "Idle",
  "transitions": [
    {"from": "AnyState", "to": "Attack", "conditions": [{"parameter": "Attacking"}]},
    {"from": "Attack", "to": "Idle", "conditions": [{"parameter": "Attacking", "equals": false}, {"parameter": "Idle"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walk"}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run"}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Run"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Walk", "equals": false}]},
    {"from": "Run", "to": "Walk", "conditions": [{"parameter": "Run", "equals": false}]}]})";

// Fixture for tests whose graphs are JSON files but whose clips are made in code. GoogleTest
// builds a new fixture for each test, so two tests may use the same graph path without sharing an
// asset or an error count.
class AnimatorTest : public AnimTest {
protected:
    // The clips must exist before a graph loads, since the graph texts name them by path, such as
    // "Anims/Walk", and no clip files are written here.
    AnimatorTest() {
        // Lengths are whole numbers of 1/8 s frames: this clip takes 4 frames, Walk takes 8.
        // Changing a length shifts the normalized times the tests expect.
        Clip("Shake", 0.5f, WrapMode::Once);
        Clip("Idle", 2.0f, WrapMode::Loop);
        Clip("Walk", 1.0f, WrapMode::Loop);
        Clip("Run", 0.5f, WrapMode::Loop);
        Clip("Fire", 0.5f, WrapMode::Once);
    }

    // Writes the text as a content file and loads it back, so the graph passes through the same
    // reading and checking as shipped data.
    const AnimatorController* Graph(const std::string& path, const std::string& text) {
        content.Write(path + ".json", text);
        auto* c = world.resources.Load<AnimatorController>(path);
        // ASSERT_NE cannot be used in a function that returns a value, so a failed load is
        // recorded here and the null pointer still goes back to the caller.
        EXPECT_NE(c, nullptr) << path;
        return c;
    }

    // The controller is assigned after the component has been added. Callers can read the default
    // state straight away, without a step in between.
    Animator* MakeAnimator(const AnimatorController* graph, const std::string& name = "Box") {
        auto* a = world.CreateGameObject(name)->AddComponent<Animator>();
        a->controller = graph;
        return a;
    }
};

// Counts entries into "Shake", not frames spent there, by comparing each frame's state with the
// one before.
TEST_F(AnimatorTest, ATriggerMovesTheGraphExactlyOnce) {
    Animator* a = MakeAnimator(Graph("Anims/ShakeBox", kShakeGraph));
    ASSERT_EQ(a->CurrentStateName(), "Still");
    a->SetTrigger("Shake");
    a->SetTrigger("Shake");  // a trigger is set or not: twice is once
    EXPECT_TRUE(a->GetBool("Shake"));
    int shakes = 0;
    std::string last = a->CurrentStateName();
    // One shake lasts 4 frames, so 24 frames leave ample room for a second one to show if the
    // trigger were not used up.
    for (int frame = 0; frame < 24; ++frame) {  // 3 s
        world.Step();
        if (a->CurrentStateName() == "Shake" && last != "Shake") ++shakes;
        last = a->CurrentStateName();
        if (shakes) {
            EXPECT_FALSE(a->GetBool("Shake")) << "the firing transition clears the trigger";
        }
    }
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(a->CurrentStateName(), "Still");

    // Set while no transition can use it, a trigger waits for one; ResetTrigger takes it back.
    a->SetTrigger("Shake");
    // The trigger is consumed here on entering "Shake", so the one set next is a new request.
    world.Step();
    ASSERT_EQ(a->CurrentStateName(), "Shake");
    a->SetTrigger("Shake");
    // Four frames bring the 0.5 s clip to its exit time of 1. The waiting trigger could fire from
    // "Still" at once, but a step takes a single transition, so "Still" is seen for one frame.
    Run(0.5);
    EXPECT_EQ(a->CurrentStateName(), "Still");
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Shake");
    // The second shake ends after 4 of these 8 frames, leaving the graph at rest before the
    // trigger is set and taken back.
    Run(1.0);
    a->SetTrigger("Shake");
    a->ResetTrigger("Shake");
    Run(1.0);
    EXPECT_EQ(a->CurrentStateName(), "Still");
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// Follows one animator through the whole locomotion graph. Each part starts from the state and the
// parameter values the part before left behind, so the order matters.
TEST_F(AnimatorTest, BoolParametersDriveTransitionsOneStepAFrame) {
    Animator* a = MakeAnimator(Graph("Anims/Soldier", kLocomotionGraph));
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_TRUE(a->GetBool("Idle"));
    EXPECT_FALSE(a->GetBool("Walk"));

    a->SetBool("Walk", true);
    EXPECT_EQ(a->CurrentStateName(), "Idle") << "nothing moves before the animator steps";
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    // The step that takes a transition does not also advance the new state.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.0f);
    Run(1.0);
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1.0f) << "a held bool does not restart the state";
    // Normalized time goes on counting across loops, while the sample time wraps into the clip:
    // after 1 s of the 1 s walk they are 1 and 0.
    EXPECT_FLOAT_EQ(a->CurrentSampleTime(), 0.0f) << "the looping clip starts over";
    EXPECT_EQ(a->CurrentClip()->Name(), "Walk");

    // Back down takes two steps, one transition each.
    a->SetBool("Run", true);
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Run");
    a->SetBool("Run", false);
    // Both values are cleared together, yet there is no way from "Run" straight to "Idle". The
    // first step uses Run being false, the second uses Walk being false.
    a->SetBool("Walk", false);
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Idle");

    // Several transitions hold: the first listed wins.
    a->SetBool("Walk", true);
    a->SetBool("Run", true);
    // From "Idle" the transitions to "Walk" and to "Run" both hold, and the one to "Walk" comes
    // first in the graph text.
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");

    // An any-state transition leaves every state, but does not re-enter its own target.
    a->SetBool("Attacking", true);
    // Run is still true, so "Walk" to "Run" holds as well, but the any-state transition listed
    // ahead of it is the one taken.
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Attack");
    Run(0.25);
    EXPECT_EQ(a->CurrentStateName(), "Attack");
    // Two frames of the 0.5 s clip give 0.5. Had the held Attacking bool entered the state again,
    // the time would have gone back to 0.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
    a->SetBool("Attacking", false);
    // The way out of "Attack" needs Attacking false and Idle true. Clearing Idle blocks it, and
    // the state runs on to 0.75 s, beyond the end of its 0.5 s clip.
    a->SetBool("Idle", false);
    Run(0.5);
    EXPECT_EQ(a->CurrentStateName(), "Attack") << "Attack leaves only for Idle";
    EXPECT_FLOAT_EQ(a->CurrentSampleTime(), 0.5f) << "the once clip holds its last pose";
    a->SetBool("Idle", true);
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// The component is added to an inactive object, so the values are set before it is first enabled.
// Idle defaults to true in the graph, and that default must not overwrite the false set here.
TEST_F(AnimatorTest, ValuesSetBeforeTheAnimatorWakesAreKept) {
    const AnimatorController* graph = Graph("Anims/Soldier", kLocomotionGraph);
    engine::GameObject* go = world.CreateGameObject("Model");
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    a->controller = graph;
    a->SetBool("Idle", false);
    a->SetBool("Walk", true);
    go->SetActive(true);
    world.Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    EXPECT_FALSE(a->GetBool("Idle"));
    // Switching off and on again keeps the state and the values.
    go->SetActive(false);
    go->SetActive(true);
    // Read without a step after switching on, so "Walk" is the kept state and not one reached
    // again from "Idle".
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    EXPECT_TRUE(a->GetBool("Walk"));

    // A new graph starts afresh from its defaults.
    a->controller = Graph("Anims/ShakeBox", kShakeGraph);
    // Assigning another controller takes effect at the next query, with no step needed, and the
    // old graph's parameters are gone with it.
    EXPECT_EQ(a->CurrentStateName(), "Still");
    EXPECT_FALSE(a->HasParameter("Walk"));
}

TEST_F(AnimatorTest, UpdateModeChoosesTheClock) {
    struct Case {
        AnimatorUpdateMode mode;
        float timeScale;
        bool moves;
    } cases[] = {
        {AnimatorUpdateMode::Normal, 1.0f, true},
        {AnimatorUpdateMode::Normal, 0.0f, false},
        {AnimatorUpdateMode::UnscaledTime, 0.0f, true},
        {AnimatorUpdateMode::UnscaledTime, 1.0f, true},
    };
    // One graph serves all four animators. The current state and the trigger belong to each
    // animator, so no case sees what another did.
    const AnimatorController* graph = Graph("Anims/ShakeBox", kShakeGraph);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(anim::UpdateModeName(c.mode)) + " at time scale " +
                     std::to_string(c.timeScale));
        Animator* a = MakeAnimator(graph);
        a->updateMode = c.mode;
        // The time scale belongs to the shared world and outlasts a case, so every row has to set
        // it.
        world.time.SetTimeScale(c.timeScale);
        a->SetTrigger("Shake");
        world.Step();
        EXPECT_EQ(a->CurrentStateName(), c.moves ? "Shake" : "Still");
        EXPECT_EQ(a->GetBool("Shake"), !c.moves) << "a frozen animator leaves the trigger set";
        // Two frames are 0.25 s, half of the 0.5 s clip. A frozen animator is still in "Still" at
        // time 0.
        Run(0.25);
        EXPECT_FLOAT_EQ(a->NormalizedTime(), c.moves ? 0.5f : 0.0f);
        // Removes this case's animator so that it does not go on stepping in the cases that
        // follow.
        world.DestroyImmediate(&a->gameObject());
    }
}

TEST_F(AnimatorTest, SpeedScalesTheClockAndABadSpeedHolds) {
    Animator* a = MakeAnimator(Graph("Anims/Soldier", kLocomotionGraph));
    a->speed = 2.0f;
    Run(0.5);
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);  // 1 s of a 2 s clip
    // Speed 0 stops the transitions as well as the clip: Walk is true for four frames and "Idle"
    // is not left.
    a->speed = 0.0f;
    a->SetBool("Walk", true);
    Run(0.5);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
    // A negative speed does not play backwards. It holds the state just as 0 does, and is reported
    // once although four frames run with it.
    a->speed = -1.0f;
    Run(0.5);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
    EXPECT_EQ(Errors("Animator on /Box: speed -1.000000 is not 0 or more"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 1);
}

TEST_F(AnimatorTest, ATimedTransitionBlendsIntoTheNextState) {
    std::string text = kShakeGraph;
    const std::string plain = R"("conditions": [{"parameter": "Shake"}])";
    // Adds a duration to the transition out of "Still" only. The searched text must match the
    // graph's spacing exactly; if it is not found, std::string::replace throws std::out_of_range
    // and the test fails.
    text.replace(text.find(plain), plain.size(), plain + R"(, "duration": 0.25)");
    Animator* a = MakeAnimator(Graph("Anims/SlowShake", text));
    a->SetTrigger("Shake");
    world.Step();
    EXPECT_TRUE(a->IsInTransition());
    // While the blend runs, the state being left stays the current one and the target is reported
    // as next.
    EXPECT_EQ(a->CurrentStateName(), "Still");
    EXPECT_EQ(a->NextStateName(), "Shake");
    EXPECT_FLOAT_EQ(a->TransitionProgress(), 0.0f);
    a->SetTrigger("Shake");  // no transition starts while one runs
    // One frame is half of the 0.25 s blend, but only a quarter of the 0.5 s clip, which advances
    // at its normal rate meanwhile.
    Run(0.125);
    EXPECT_FLOAT_EQ(a->TransitionProgress(), 0.5f);
    EXPECT_FLOAT_EQ(a->NextNormalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(a->NextSampleTime(), 0.125f);
    Run(0.125);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(a->CurrentStateName(), "Shake");
    EXPECT_EQ(a->NextStateName(), "");
    // The state ran during the blend and goes on from there.
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
    // The first trigger was used when the blend started. This is the second one, set during the
    // blend and still waiting because "Shake" has no transition that uses it.
    EXPECT_TRUE(a->GetBool("Shake"));
    // The remaining half of the clip brings it to the exit time, and that transition has no
    // duration, so "Still" is current at once.
    Run(0.25);
    EXPECT_EQ(a->CurrentStateName(), "Still");
}

TEST_F(AnimatorTest, UnknownParametersAndWrongKindsGiveOneLineEach) {
    Animator* a = MakeAnimator(Graph("Anims/Soldier", kLocomotionGraph), "Npc");
    // Repeats the same mistakes to show that each is reported once. GetBool and ResetTrigger add
    // no line of their own for a name already reported, which leaves two errors in all.
    for (int i = 0; i < 3; ++i) {
        a->SetBool("Jump", true);
        EXPECT_FALSE(a->GetBool("Jump"));
        a->SetTrigger("Walk");
        a->ResetTrigger("Walk");
    }
    EXPECT_EQ(Errors("Animator on /Npc: SetBool: no parameter named \"Jump\" (parameters: Idle, Walk, Run, "
                     "Attacking)"),
              1);
    EXPECT_EQ(Errors("SetTrigger: \"Walk\" is a bool (use SetBool)"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 2);
    // SetTrigger on a bool is refused and not treated as setting it to true.
    EXPECT_FALSE(a->GetBool("Walk"));
    EXPECT_FALSE(a->HasParameter("Jump"));

    Animator* box = MakeAnimator(Graph("Anims/ShakeBox", kShakeGraph));
    box->SetBool("Shake", true);
    // The step shows that the refused SetBool left the trigger unset, as "Still" would otherwise
    // have been left.
    world.Step();
    EXPECT_EQ(box->CurrentStateName(), "Still");
    EXPECT_EQ(Errors("SetBool: \"Shake\" is a trigger (use SetTrigger)"), 1);
}

TEST_F(AnimatorTest, WithoutAUsableGraphItStandsStillAndSaysSoOnce) {
    // Setting parameters, stepping and reading state all work without a controller. The queries
    // give empty, zero or null results, and together they produce a single error line.
    Animator* none = MakeAnimator(nullptr, "Bare");
    none->SetBool("Idle", true);
    none->SetTrigger("Shake");
    Run(0.5);
    EXPECT_EQ(none->CurrentStateName(), "");
    EXPECT_FLOAT_EQ(none->NormalizedTime(), 0.0f);
    EXPECT_EQ(none->CurrentClip(), nullptr);
    EXPECT_FALSE(none->IsInTransition());
    EXPECT_EQ(Errors("Animator on /Bare: has no controller"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 1);

    // A graph made in code is checked when first used.
    AnimatorController broken;
    broken.SetName("Broken");
    broken.states.push_back({"Idle", nullptr, 1.0f});
    // "Fly" is not among the states, which is the fault the message must point to, with the same
    // field path style as for a file.
    broken.transitions.push_back({"Idle", "Fly", {}, 0.0f, true, 1.0f, false});
    Animator* a = MakeAnimator(&broken, "Odd");
    a->SetBool("Idle", true);
    Run(0.5);
    // The whole graph is refused: even the valid state "Idle" is not entered.
    EXPECT_EQ(a->CurrentStateName(), "");
    EXPECT_EQ(Errors("Animator on /Odd: controller \"Broken\", transitions[0].to: no state named \"Fly\""),
              1);
    // One line comes from each animator. Setting "Idle" on the refused graph adds no complaint
    // about an unknown parameter.
    EXPECT_EQ(world.log.ErrorCount(), 2);
}

}  // namespace
}  // namespace animtest
