// Animation clips, state graphs and the two components from scene data, and the bad data that is
// refused with the file and field named.

#include "AnimTestSupport.h"
#include "platform/engine/Reflect.h"
#include "support/ResultCheck.h"

namespace animtest {
namespace {

using anim::AnimationClip;
using anim::AnimatorController;
using anim::WrapMode;

using AnimSceneData = AnimTest;

// Files are written first, then one scene load resolves them, and the rest of the test reads back
// what came out. The load has to come after the writes because the scene names its clips and its
// controller by path.
TEST_F(AnimSceneData, ClipsGraphsAndComponentsLoad) {
    content.Write("Anims/Idle.json",
                  R"({"kind": "asset", "type": "AnimationClip", "length": 2, "wrapMode": "Loop"})");
    // The wrap mode may be a number as well as a name. The value 1 is read back below as
    // WrapMode::Once.
    content.Write("Anims/Shoot.json",
                  R"({"kind": "asset", "type": "AnimationClip", "length": 0.5, "wrapMode": 1})");
    // With neither field given, the clip loads all the same, with length 0 and WrapMode::Default.
    content.Write("Anims/Pose.json", R"({"kind": "asset", "type": "AnimationClip"})");
    // "Shake" is both a parameter and a state here, so the two kinds of name must not clash. The
    // first condition leaves out "equals", which for a trigger means that it is set.
    content.Write("Anims/Box.json", R"({"kind": "asset", "type": "AnimatorController",
        "parameters": [{"name": "Shake", "type": "Trigger"}, {"name": "Open", "type": "Bool", "default": true}],
        "states": [{"name": "Still"}, {"name": "Shake", "clip": "Anims/Shoot", "speed": 2}],
        "defaultState": "Still",
        "transitions": [{"from": "Still", "to": "Shake", "conditions": [{"parameter": "Shake"}]},
                        {"from": "Shake", "to": "Still", "exitTime": 1}]})");
    // nlohmann::json turns a brace list into an object only when each element is a pair that
    // starts with a string. The additional braces around the component therefore make "components"
    // an array holding one object, and removing a level changes the shape of the scene.
    const nlohmann::json scene = {{"kind", "scene"},
                                  {"objects",
                                   {{{"name", "Npc"},
                                     {"components",
                                      {{{"type", "Animation"},
                                        {"clip", "Anims/Idle"},
                                        {"clips", {"Anims/Idle", "Anims/Shoot", "Anims/Pose"}},
                                        {"wrapMode", "PingPong"}}}}},
                                    {{"name", "Promo"},
                                     {"components",
                                      {{{"type", "Animator"},
                                        {"controller", "Anims/Box"},
                                        {"speed", 0.5},
                                        {"updateMode", "UnscaledTime"}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Test")));

    // Resource paths have no ".json". The clip file holds no name, so the clip is called after the
    // last part of its path: "Anims/Shoot" gives "Shoot".
    auto* shoot = world.resources.Load<AnimationClip>("Anims/Shoot");
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(shoot->Name(), "Shoot");
    EXPECT_FLOAT_EQ(shoot->length, 0.5f);
    EXPECT_EQ(shoot->wrapMode, WrapMode::Once);
    auto* pose = world.resources.Load<AnimationClip>("Anims/Pose");
    EXPECT_FLOAT_EQ(pose->length, 0.0f);
    EXPECT_EQ(pose->wrapMode, WrapMode::Default);

    auto* clips = world.Find("/Npc")->GetComponent<anim::Animation>();
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->wrapMode, WrapMode::PingPong);
    // "Anims/Idle" is both the default clip and the first entry of the list, yet it gets one
    // state, so the count is 3 and not 4.
    ASSERT_EQ(clips->GetClipCount(), 3);
    // A clip's own mode wins over the component's. Idle keeps Loop, while Pose was left at Default
    // and so takes the component's PingPong.
    EXPECT_EQ((*clips)["Idle"].EffectiveWrapMode(), WrapMode::Loop);
    EXPECT_EQ((*clips)["Pose"].EffectiveWrapMode(), WrapMode::PingPong);
    // Nothing has called Play, so this shows that the default clip starts by itself when the scene
    // loads.
    EXPECT_TRUE(clips->IsPlaying("Idle"));

    auto* box = world.Find("/Promo")->GetComponent<anim::Animator>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->updateMode, anim::AnimatorUpdateMode::UnscaledTime);
    // "Open" has not been set by any call, so true can only come from the "default" in the graph
    // file.
    EXPECT_TRUE(box->GetBool("Open"));
    // The trigger is bindable from click lists by name, with its parameter name as the argument.
    const engine::MethodInfo* m = world.types.Find("Animator")->FindMethod("SetTrigger");
    ASSERT_NE(m, nullptr);
    // The call goes through the reflected method instead of Animator::SetTrigger directly. The
    // argument's kind has to agree with the member that is filled, here the string.
    engine::BoundArg arg;
    arg.kind = engine::BoundArg::Kind::String;
    arg.stringValue = "Shake";
    m->invoke(*box, arg);
    // With the game clock stopped, only an animator that really follows unscaled time can leave
    // "Still" in the next step.
    world.time.SetTimeScale(0.0f);
    // This step is spent on taking the transition. The new state begins at time 0, which is why
    // the next run counts from there.
    world.Step();
    EXPECT_EQ(box->CurrentStateName(), "Shake");
    // Three frames of 0.125 s at 0.5 times 2 advance the clip by 0.375 s, and 0.375 / 0.5 gives
    // 0.75. Leaving out either speed would give another number.
    Run(0.375);  // half speed, state speed 2: 0.375 s of a 0.5 s clip
    EXPECT_FLOAT_EQ(box->NormalizedTime(), 0.75f);
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

// One row of the table below. The label reaches the test output through SCOPED_TRACE, so it should
// tell the rows apart.
struct BadAsset {
    std::string label;
    std::string json;
    std::vector<std::string> fragments;  // all of them in the one error
};

// Clips and graphs share one table, so each file is loaded through LoadAny, which needs no asset
// type from the caller.
TEST_F(AnimSceneData, BadClipsAndGraphsAreRefusedWithTheFieldNamed) {
    // Both prefixes end in a comma with the object still open. Each case adds its remaining fields
    // and the closing brace, so clip plus "length": -1} makes a complete document.
    const std::string clip = R"({"kind": "asset", "type": "AnimationClip", )";
    const std::string graph = R"({"kind": "asset", "type": "AnimatorController", )";
    // A sound graph around the transition under test.
    const std::string around = graph + R"("parameters": [{"name": "Go", "type": "Trigger"}], )" +
                               R"("states": [{"name": "A"}, {"name": "B"}], )";
    // The first row becomes Bad/Asset0, which the scene at the end of the test uses in an
    // Animation's clip list. A new row can go anywhere after it, but the first must remain a bad
    // clip.
    const BadAsset cases[] = {
        {"negative length", clip + R"("length": -1})", {"field length", "0 or more seconds"}},
        {"unknown wrap mode",
         clip + R"("wrapMode": "Sometimes"})",
         {"field wrapMode",
          "unknown value \"Sometimes\" (one of Default, Once, Loop, PingPong, ClampForever)"}},
        {"wrap mode out of range", clip + R"("wrapMode": 7})", {"field wrapMode", "out of range"}},
        {"unknown clip field", clip + R"("loop": true})", {"unknown field \"loop\"", "length, wrapMode"}},
        {"no states", graph + R"("states": []})", {"field states", "at least one state"}},
        {"state without a name",
         graph + R"("states": [{"clip": null}]})",
         {"field states[0]", "a state needs \"name\""}},
        {"unknown key in a state",
         graph + R"("states": [{"name": "A", "loop": true}]})",
         {"field states[0]", "unknown key \"loop\" in a state (keys: name, clip, speed)"}},
        {"a state's clip is missing",
         graph + R"("states": [{"name": "A", "clip": "Anims/Nothing"}]})",
         {"field states[0].clip", "Anims/Nothing"}},
        {"negative state speed",
         graph + R"("states": [{"name": "A", "speed": -1}]})",
         {"field states[0].speed", "0 or more"}},
        {"two states of one name",
         graph + R"("states": [{"name": "A"}, {"name": "A"}]})",
         {"field states[1].name", "a second state named \"A\""}},
        {"a state named like any state",
         graph + R"("states": [{"name": "AnyState"}]})",
         {"field states[0].name", "any state"}},
        {"unknown default state",
         graph + R"("states": [{"name": "A"}], "defaultState": "Z"})",
         {"field defaultState", "no state named \"Z\""}},
        {"unknown parameter type",
         graph + R"("parameters": [{"name": "Speed", "type": "Float"}], "states": [{"name": "A"}]})",
         {"field parameters[0].type", "expected \"Bool\" or \"Trigger\""}},
        {"two parameters of one name",
         graph +
             R"("parameters": [{"name": "Go", "type": "Bool"}, {"name": "Go", "type": "Trigger"}], "states": [{"name": "A"}]})",
         {"field parameters[1].name", "a second parameter named \"Go\""}},
        {"a trigger with a default",
         graph +
             R"("parameters": [{"name": "Go", "type": "Trigger", "default": true}], "states": [{"name": "A"}]})",
         {"field parameters[0].default", "only a Bool has a default"}},
        {"transition from an unknown state",
         around + R"("transitions": [{"from": "Q", "to": "A", "exitTime": 1}]})",
         {"field transitions[0].from", "no state named \"Q\""}},
        {"transition to an unknown state",
         around + R"("transitions": [{"from": "A", "to": "Q", "exitTime": 1}]})",
         {"field transitions[0].to", "no state named \"Q\""}},
        {"transition that fires every step",
         around + R"("transitions": [{"from": "AnyState", "to": "A"}]})",
         {"field transitions[0]", "needs an exit time"}},
        {"condition on an unknown parameter",
         around + R"("transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Jump"}]}]})",
         {"field transitions[0].conditions[0].parameter", "no parameter named \"Jump\""}},
        {"a false trigger condition",
         around +
             R"("transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "equals": false}]}]})",
         {"field transitions[0].conditions[0].equals", "no false form"}},
        {"negative duration",
         around + R"("transitions": [{"from": "A", "to": "B", "exitTime": 1, "duration": -0.5}]})",
         {"field transitions[0].duration", "0 or more seconds"}},
        {"a list where a transition goes",
         around + R"("transitions": [[1, 2]]})",
         {"field transitions[0]", "expected a transition"}},
    };
    int n = 0;
    for (const BadAsset& c : cases) {
        SCOPED_TRACE(c.label);
        // Numbering the files gives each case a path of its own, so no case can be answered by the
        // file of an earlier one.
        const std::string path = "Bad/Asset" + std::to_string(n++);
        content.Write(path + ".json", c.json);
        const engine::Result<engine::Asset*> loaded = world.resources.LoadAny(path);
        // EXPECT is used rather than ASSERT so that one failing row does not hide the results of
        // the rows after it.
        EXPECT_FALSE(loaded);
        const std::string& error = loaded.Error();
        // The message must name the file with its extension, although the load was asked for the
        // path without it.
        EXPECT_NE(error.find(path + ".json"), std::string::npos) << error;
        // Fragments are searched for one at a time and in no set order, so the wording between
        // them may change without breaking the test. On a mismatch the whole message is printed.
        for (const std::string& f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << error;
    }

    // A scene naming a bad clip does not load, and says which.
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "Npc"}, {"components", {{{"type", "Animation"}, {"clips", {"Bad/Asset0"}}}}}}}}};
    // The failure has to travel from the clip, through the component that lists it, to the result
    // of the scene load.
    const engine::Result<void> loaded = world.LoadSceneFromData(scene, "Test");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("Bad/Asset0"), std::string::npos) << loaded.Error();
}

}  // namespace
}  // namespace animtest
