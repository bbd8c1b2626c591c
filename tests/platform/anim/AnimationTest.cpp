// Clip animation: wrap modes at the clip's end, speeds, cross-fades, layers, the game clock, and
// names that are not there.

#include "AnimTestSupport.h"
#include "platform/engine/Reflect.h"
#include "support/ResultCheck.h"

namespace animtest {
namespace {

using anim::Animation;
using anim::AnimationState;
using anim::PlayMode;
using anim::WrapMode;

using AnimationPlay = AnimTest;

struct WrapCase {
    const char* label;
    WrapMode clipMode;       // the clip's own mode (states start with it)
    WrapMode animationMode;  // the Animation's mode, for states left at Default
    float speed;
    double seconds;
    bool playing;
    float time;
    float sample;
};

TEST_F(AnimationPlay, WrapModesAndSpeedsAtTheEndsOfTheClip) {
    const WrapCase cases[] = {
        {"once before the end", WrapMode::Once, WrapMode::Default, 1, 0.75, true, 0.75f, 0.75f},
        {"once at the end stops and rewinds", WrapMode::Once, WrapMode::Default, 1, 1.0, false, 0, 0},
        {"once at double speed", WrapMode::Once, WrapMode::Default, 2, 0.5, false, 0, 0},
        {"default and default mean once", WrapMode::Default, WrapMode::Default, 1, 1.25, false, 0, 0},
        {"default takes the animation's loop", WrapMode::Default, WrapMode::Loop, 1, 1.25, true, 0.25f,
         0.25f},
        {"the clip's mode beats the animation's", WrapMode::Once, WrapMode::Loop, 1, 1.25, false, 0, 0},
        {"loop", WrapMode::Loop, WrapMode::Default, 1, 2.25, true, 0.25f, 0.25f},
        {"ping-pong on the way back", WrapMode::PingPong, WrapMode::Default, 1, 1.25, true, 1.25f, 0.75f},
        {"ping-pong on the next way out", WrapMode::PingPong, WrapMode::Default, 1, 2.25, true, 0.25f, 0.25f},
        {"clamp holds the end and plays on", WrapMode::ClampForever, WrapMode::Default, 1, 3.0, true, 1, 1},
        {"speed 0 holds a once clip for ever", WrapMode::Once, WrapMode::Default, 0, 5.0, true, 0, 0},
        {"backwards starts at the end", WrapMode::Once, WrapMode::Default, -1, 0.25, true, 0.75f, 0.75f},
        {"backwards once stops at the start", WrapMode::Once, WrapMode::Default, -1, 1.0, false, 0, 0},
        {"backwards loop wraps to the end", WrapMode::Loop, WrapMode::Default, -1, 1.25, true, 0.75f, 0.75f},
        {"backwards clamp holds the start", WrapMode::ClampForever, WrapMode::Default, -2, 1.0, true, 0, 0},
    };
    int n = 0;
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.label);
        Animation* a = MakeAnimation({Clip("Wave" + std::to_string(n++), 1.0f, c.clipMode)});
        a->wrapMode = c.animationMode;
        AnimationState& s = *a->States().at(0);
        s.speed = c.speed;
        ASSERT_TRUE(a->Play(s.Name()));
        Run(c.seconds);
        EXPECT_EQ(a->IsPlaying(s.Name()), c.playing);
        EXPECT_EQ(a->IsPlaying(), c.playing);
        EXPECT_FLOAT_EQ(s.time, c.time);
        EXPECT_FLOAT_EQ(s.SampleTime(), c.sample);
        EXPECT_FLOAT_EQ(s.weight, c.playing ? 1.0f : 0.0f);
        world.DestroyImmediate(&a->gameObject());
    }
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(AnimationPlay, ClipsGetStatesNamedAfterThemWithTheirModes) {
    Animation* a = MakeAnimation({Clip("Idle", 2.0f, WrapMode::Loop), Clip("Shoot", 0.5f)});
    ASSERT_EQ(a->GetClipCount(), 2);
    EXPECT_EQ(a->States()[0]->Name(), "Idle");
    EXPECT_EQ((*a)["Idle"].wrapMode, WrapMode::Loop);
    EXPECT_EQ((*a)["Shoot"].wrapMode, WrapMode::Default);
    EXPECT_FLOAT_EQ((*a)["Shoot"].Length(), 0.5f);
    EXPECT_FALSE(a->IsPlaying());
    // Time set by hand is a plain field; the normalized form follows it.
    (*a)["Idle"].SetNormalizedTime(0.25f);
    EXPECT_FLOAT_EQ((*a)["Idle"].time, 0.5f);
    EXPECT_FLOAT_EQ((*a)["Idle"].NormalizedTime(), 0.25f);
}

TEST_F(AnimationPlay, PlayDoesNotRewindAStateThatPlaysRewindDoes) {
    Animation* a = MakeAnimation({Clip("Idle", 2.0f, WrapMode::Loop)});
    a->Play("Idle");
    Run(0.5);
    a->Play("Idle");
    EXPECT_FLOAT_EQ((*a)["Idle"].time, 0.5f);
    a->Rewind("Idle");
    EXPECT_FLOAT_EQ((*a)["Idle"].time, 0.0f);
    EXPECT_TRUE(a->IsPlaying("Idle"));
    Run(0.25);
    a->Stop("Idle");
    EXPECT_FALSE(a->IsPlaying("Idle"));
    EXPECT_FLOAT_EQ((*a)["Idle"].time, 0.0f);
}

TEST_F(AnimationPlay, CrossFadeMovesWeightsOverTheFadeLength) {
    Animation* a = MakeAnimation({Clip("Idle", 2.0f, WrapMode::Loop), Clip("Walk", 1.0f, WrapMode::Loop)});
    AnimationState& idle = (*a)["Idle"];
    AnimationState& walk = (*a)["Walk"];
    a->Play("Idle");
    Run(0.5);
    ASSERT_TRUE(a->CrossFade("Walk", 0.5f));
    // The faded-in state starts from its start at weight 0; the other keeps playing while it fades.
    EXPECT_TRUE(walk.enabled);
    EXPECT_FLOAT_EQ(walk.weight, 0.0f);
    EXPECT_FLOAT_EQ(walk.time, 0.0f);
    Run(0.25);
    EXPECT_FLOAT_EQ(walk.weight, 0.5f);
    EXPECT_FLOAT_EQ(idle.weight, 0.5f);
    EXPECT_TRUE(a->IsPlaying("Idle"));
    EXPECT_FLOAT_EQ(idle.time, 0.75f);
    auto blend = a->Blend();
    ASSERT_EQ(blend.size(), 2u);
    EXPECT_FLOAT_EQ(blend[0].weight + blend[1].weight, 1.0f);

    // Turning back half-way fades from where the weights are, without a jump.
    ASSERT_TRUE(a->CrossFade("Idle", 0.5f));
    EXPECT_FLOAT_EQ(idle.weight, 0.5f);
    Run(0.25);
    EXPECT_FLOAT_EQ(idle.weight, 0.75f);
    EXPECT_FLOAT_EQ(walk.weight, 0.25f);
    Run(0.25);
    EXPECT_FLOAT_EQ(idle.weight, 1.0f);
    EXPECT_FALSE(walk.IsFading());
    EXPECT_FALSE(a->IsPlaying("Walk"));
    EXPECT_FLOAT_EQ(walk.weight, 0.0f);
    EXPECT_FLOAT_EQ(walk.time, 0.0f);
    EXPECT_EQ(a->ShownState(), &idle);

    // A fade of 0 is a plain Play.
    a->CrossFade("Walk", 0.0f);
    EXPECT_FLOAT_EQ(walk.weight, 1.0f);
    EXPECT_FALSE(a->IsPlaying("Idle"));
}

TEST_F(AnimationPlay, AHigherLayerCoversTheLowerOnesByItsWeight) {
    // An NPC's set-up: everything loops but the firing clip, which plays once above the locomotion.
    Animation* a = MakeAnimation({Clip("Idle", 2.0f), Clip("Walk", 1.0f), Clip("Shoot", 0.5f)});
    a->wrapMode = WrapMode::Loop;
    (*a)["Shoot"].wrapMode = WrapMode::Once;
    (*a)["Idle"].layer = -1;
    (*a)["Walk"].layer = -1;
    (*a)["Walk"].speed = 1.5f;
    a->Stop();
    a->CrossFade("Idle", 0.25f);
    Run(0.25);
    ASSERT_EQ(a->ShownState(), a->GetState("Idle"));

    // The firing clip on layer 0 fades in over the idle, which plays on underneath.
    a->CrossFade("Shoot", 0.25f);
    Run(0.125);
    auto blend = a->Blend();
    ASSERT_EQ(blend.size(), 2u);
    EXPECT_EQ(blend[0].state->Name(), "Shoot");
    EXPECT_FLOAT_EQ(blend[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(blend[1].weight, 0.5f);
    Run(0.125);
    blend = a->Blend();
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].state->Name(), "Shoot");
    EXPECT_FLOAT_EQ(blend[0].weight, 1.0f);
    EXPECT_TRUE(a->IsPlaying("Idle"));

    // Play on the lower layer stops only that layer.
    a->Play("Walk");
    EXPECT_FALSE(a->IsPlaying("Idle"));
    EXPECT_TRUE(a->IsPlaying("Shoot"));
    EXPECT_EQ(a->ShownState()->Name(), "Shoot");

    // The once clip ends (0.5 s in all) and the walk shows again.
    Run(0.25);
    EXPECT_FALSE(a->IsPlaying("Shoot"));
    EXPECT_EQ(a->ShownState()->Name(), "Walk");
    EXPECT_FLOAT_EQ((*a)["Walk"].time, 0.375f);  // 0.25 s at speed 1.5

    // StopAll reaches across layers.
    a->Play("Shoot");
    a->Play("Idle", PlayMode::StopAll);
    EXPECT_FALSE(a->IsPlaying("Shoot"));
    EXPECT_FALSE(a->IsPlaying("Walk"));
    EXPECT_TRUE(a->IsPlaying("Idle"));
}

TEST_F(AnimationPlay, StatesFollowTheScaledGameClock) {
    Animation* a = MakeAnimation({Clip("Idle", 4.0f, WrapMode::Loop), Clip("Walk", 1.0f, WrapMode::Loop)});
    a->Play("Idle");
    a->CrossFade("Walk", 0.5f, PlayMode::StopAll);
    world.time.SetTimeScale(0.0f);
    Run(1.0);
    EXPECT_FLOAT_EQ((*a)["Walk"].time, 0.0f);
    EXPECT_FLOAT_EQ((*a)["Walk"].weight, 0.0f);
    world.time.SetTimeScale(0.5f);
    Run(0.5);
    EXPECT_FLOAT_EQ((*a)["Walk"].time, 0.25f);
    EXPECT_FLOAT_EQ((*a)["Walk"].weight, 0.5f);

    // A disabled component stands still.
    a->SetEnabled(false);
    Run(0.5);
    EXPECT_FLOAT_EQ((*a)["Walk"].time, 0.25f);
}

TEST_F(AnimationPlay, UnknownNamesGiveOneErrorLineAndChangeNothing) {
    Animation* a = MakeAnimation({Clip("Idle", 1.0f, WrapMode::Loop)}, "Soldier");
    a->Play("Idle");
    EXPECT_FALSE(a->Play("Run"));
    EXPECT_FALSE(a->CrossFade("Run", 0.3f));
    EXPECT_FALSE(a->IsPlaying("Run"));
    a->Stop("Run");
    (*a)["Run"].speed = 3.0f;
    (*a)["Run"].enabled = true;
    EXPECT_EQ(Errors("Animation on /Soldier: no clip state named \"Run\" (states: Idle)"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 1);
    // Nothing was added or stopped, and the scratch state forgets what was written to it.
    EXPECT_EQ(a->GetClipCount(), 1);
    EXPECT_EQ(a->GetState("Run"), nullptr);
    EXPECT_FLOAT_EQ((*a)["Run"].speed, 1.0f);
    EXPECT_TRUE(a->IsPlaying("Idle"));
    Run(0.5);
    EXPECT_FLOAT_EQ((*a)["Idle"].time, 0.5f);

    // No default clip to play; a non-number speed holds the state. One line each.
    EXPECT_FALSE(a->Play());
    EXPECT_FALSE(a->Play());
    EXPECT_EQ(Errors("there is no default clip"), 1);
    (*a)["Idle"].speed = std::nanf("");
    Run(0.5);
    EXPECT_FLOAT_EQ((*a)["Idle"].time, 0.5f);
    EXPECT_EQ(Errors("\"Idle\": speed or time is not a number"), 1);
}

TEST_F(AnimationPlay, ZeroLengthClipsEndOrHoldWithoutDividingByZero) {
    Animation* a = MakeAnimation({Clip("Pose", 0.0f, WrapMode::Once), Clip("Hold", 0.0f, WrapMode::Loop),
                                  Clip("Swing", 0.0f, WrapMode::PingPong)});
    (*a)["Hold"].layer = 1;
    (*a)["Swing"].layer = 2;
    a->Play("Pose");
    a->Play("Hold");
    a->Play("Swing");
    Run(kStep);
    EXPECT_FALSE(a->IsPlaying("Pose"));
    for (const char* name : {"Hold", "Swing"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(a->IsPlaying(name));
        EXPECT_FLOAT_EQ((*a)[name].time, 0.0f);
        EXPECT_FLOAT_EQ((*a)[name].NormalizedTime(), 0.0f);
        EXPECT_FLOAT_EQ((*a)[name].SampleTime(), 0.0f);
    }
    // A clip length set below 0 in code counts as 0.
    anim::AnimationClip odd;
    odd.SetName("Odd");
    odd.length = -2.0f;
    ASSERT_TRUE(a->AddClip(&odd));
    EXPECT_FLOAT_EQ((*a)["Odd"].Length(), 0.0f);
}

TEST_F(AnimationPlay, ClipListsWithGapsAndRepeatedNames) {
    const anim::AnimationClip* idle = Clip("Idle", 1.0f);
    auto otherIdle = anim::AnimationClip::Make("Idle", 3.0f);
    Animation* a = MakeAnimation({idle, nullptr, idle, otherIdle.get()});
    a->clip = idle;
    EXPECT_EQ(a->GetClipCount(), 1);
    EXPECT_FLOAT_EQ((*a)["Idle"].Length(), 1.0f);
    EXPECT_EQ(Errors("clips[1] is empty"), 1);
    EXPECT_EQ(Errors("clips[3]: a state named \"Idle\" exists already"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 2);
    EXPECT_FALSE(a->AddClip(otherIdle.get()));
    EXPECT_TRUE(a->AddClip(otherIdle.get(), "SlowIdle"));
    EXPECT_FLOAT_EQ((*a)["SlowIdle"].Length(), 3.0f);
}

/// Sets up the clip states of an Animation on its child in its own activation, as an NPC does.
class Owner : public engine::Component {
protected:
    void OnEnable() override {
        auto* a = GetComponentInChildren<Animation>(true);  // the child is not awake yet
        ASSERT_NE(a, nullptr);
        a->Stop();
        a->CrossFade("Idle", 0.25f);
    }
};

TEST_F(AnimationPlay, PlayAutomaticallyYieldsToAnOwnerThatSetsUpFirst) {
    engine::RegisterComponent<Owner>(world.types, "Owner");
    Clip("Idle", 1.0f, WrapMode::Loop);
    Clip("Walk", 1.0f, WrapMode::Loop);
    const nlohmann::json model = {{"type", "Animation"}, {"clip", "Anims/Walk"}, {"clips", {"Anims/Idle"}}};
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "Alone"}, {"components", {model}}},
          {{"name", "Quiet"},
           {"components", {{{"type", "Animation"}, {"clip", "Anims/Walk"}, {"playAutomatically", false}}}}},
          {{"name", "Npc"},
           {"components", {{{"type", "Owner"}}}},
           {"children", {{{"name", "Model"}, {"components", {model}}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Test")));
    auto* alone = world.Find("/Alone")->GetComponent<Animation>();
    auto* quiet = world.Find("/Quiet")->GetComponent<Animation>();
    auto* npc = world.Find("/Npc/Model")->GetComponent<Animation>();
    EXPECT_TRUE(alone->IsPlaying("Walk"));
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_FALSE(npc->IsPlaying("Walk"));
    EXPECT_TRUE(npc->IsPlaying("Idle"));
    // The default clip's state comes after the listed clips.
    EXPECT_EQ(alone->States().at(1)->Name(), "Walk");

    // Enabled again with nobody giving orders, the default plays again.
    alone->Stop();
    alone->gameObject().SetActive(false);
    alone->gameObject().SetActive(true);
    EXPECT_TRUE(alone->IsPlaying("Walk"));
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

}  // namespace
}  // namespace animtest
