/*
 * Checks how a source's settings turn into voices, by stepping a world frame by frame and reading
 * what the silent back end recorded. Play starts or replaces a source's main voice, while
 * PlayOneShot adds voices beside it; the audio system gives out their ids, and 0 means no voice.
 * The back end's Played and Stopped lists keep the history, and its live parameters show the state
 * now. Changes to a playing source reach the back end during a world step, so tests step before
 * reading them. The last test uses its own back end to see what remains to be stopped when the
 * world ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/engine/Reflect.h"
#include "support/ResultCheck.h"

namespace {

using audio::AudioSource;
using audio::StopReason;
using audiotest::AudioTest;
using AudioSourceTest = AudioTest;

// Frames of the default 1/60 s step a clip of `seconds` plays for.
int FramesFor(double seconds) {
    // Rounds instead of truncating, so a product that lands just below a whole number does not
    // lose a frame. 0.25 s gives 15 frames.
    return int(std::lround(seconds * 60.0));
}

TEST_F(AudioSourceTest, AClipThatDoesNotLoopEndsAfterItsLengthAtItsPitch) {
    // The time to the end is the clip's length divided by the size of the pitch: 0.5 s at pitch 2
    // takes 0.25 s, or 15 frames, and at pitch 0.5 it takes 1 s, or 60.
    const struct {
        float pitch;
        float timeScale;
        int frames;  // frames after the one it started in until it has ended
    } cases[] = {
        {1.0f, 1.0f, FramesFor(0.5)},
        {2.0f, 1.0f, FramesFor(0.25)},
        {-1.0f, 1.0f, FramesFor(0.5)},  // backwards takes as long
        {0.5f, 1.0f, FramesFor(1.0)},
        {1.0f, 0.0f, FramesFor(0.5)},  // real time: a paused game does not hold the sound
        {1.0f, 3.0f, FramesFor(0.5)},
    };
    const auto* clip = Clip("Audio/Half", 0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + ", time scale " + std::to_string(c.timeScale));
        world.time.SetTimeScale(c.timeScale);
        AudioSource* s = Source("Emitter", clip);
        s->pitch = c.pitch;
        s->Play();
        // Kept now because the checks after the end need the id of a voice that is no longer live.
        const audio::VoiceId id = system->MainVoice(*s);
        ASSERT_NE(id, 0u);
        // Stops one frame short of the end, so the single step below must be the one that finishes
        // the clip. This catches an ending that is a frame early or late.
        world.RunFrames(c.frames - 1);
        EXPECT_TRUE(s->IsPlaying());
        // Playback time is a position in the clip, not time passed: at pitch 2, 14 frames give
        // 14/60 * 2 = 0.467 s. It counts up for a negative pitch too.
        EXPECT_NEAR(s->PlaybackTime(), (c.frames - 1) / 60.0 * std::fabs(c.pitch), 1e-4);
        world.Step();
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_FALSE(silent->IsLive(id));
        // Guards the calls below, as back() on an empty vector is undefined.
        ASSERT_FALSE(silent->Stopped().empty());
        EXPECT_EQ(silent->Stopped().back().id, id);
        EXPECT_EQ(silent->Stopped().back().reason, StopReason::Finished);
        world.DestroyImmediate(&s->gameObject());
    }
}

TEST_F(AudioSourceTest, PitchZeroStandsStillAndBackgroundHoldsTheClock) {
    AudioSource* s = Source("Emitter", Clip("Audio/Short", 0.1f));
    s->pitch = 0.0f;
    s->Play();
    // 120 frames are 2 s, twenty times the clip's length, yet at pitch 0 the position must not
    // move at all.
    world.RunFrames(120);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->PlaybackTime(), 0.0f);

    // The voice already playing takes up the new pitch without another Play.
    s->pitch = 1.0f;
    world.SetApplicationPaused(true);
    world.RunFrames(120);
    EXPECT_TRUE(s->IsPlaying());
    world.SetApplicationPaused(false);
    // The full 0.1 s is still to come, so the clip needs its 6 frames now; neither the frames at
    // pitch 0 nor those in the background used any of it.
    world.RunFrames(FramesFor(0.1));
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, ALoopStartsOverUntilLoopIsTurnedOff) {
    AudioSource* s = Source("Music", Clip("Audio/Loop", 0.5f));
    s->loop = true;
    s->Play();
    const audio::VoiceId id = system->MainVoice(*s);
    // 30 * 3 + 6 is 96 frames, or 1.6 s; less three rounds of 0.5 s, the position is 0.1 s.
    world.RunFrames(FramesFor(0.5) * 3 + 6);  // three times round and 0.1 s
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(system->MainVoice(*s), id) << "the same voice goes round, it is not started again";
    EXPECT_NEAR(s->PlaybackTime(), 0.1, 1e-3);
    EXPECT_TRUE(Live(id).loop);

    s->loop = false;  // the back end hears of it and the clip ends at its end
    world.Step();
    EXPECT_FALSE(Live(id).loop);
    // With the step above, 97 frames have run and the fourth round ends at 120. These 22 reach
    // 119, and the next step ends the clip.
    world.RunFrames(FramesFor(0.4) - 2);
    EXPECT_TRUE(s->IsPlaying());
    world.Step();
    EXPECT_FALSE(s->IsPlaying());
    // A single start was recorded, so going round does not count as playing again.
    EXPECT_EQ(silent->Played().size(), 1u);
}

TEST_F(AudioSourceTest, EffectiveVolumeFollowsSourceListenerAndMuteWhilePlaying) {
    // atStart is the volume with the listener at 1 and mute off, before the row's changes;
    // expected is the volume after them. For the one-shot scale, 0.8 * 0.5 is 0.4 at the start,
    // and a listener at 0.5 then makes it 0.2. In the first clamped row 3 * 2 = 6 becomes 1.
    const struct {
        const char* name;
        float volume;
        bool mute, ignoreListener;
        float listener, scale, atStart, expected;
    } cases[] = {
        {"plain", 0.8f, false, false, 1.0f, 1.0f, 0.8f, 0.8f},
        {"listener halves it", 0.8f, false, false, 0.5f, 1.0f, 0.8f, 0.4f},
        {"listener off", 0.8f, false, false, 0.0f, 1.0f, 0.8f, 0.0f},
        {"ignores the listener", 0.8f, false, true, 0.0f, 1.0f, 0.8f, 0.8f},
        {"muted", 0.8f, true, true, 1.0f, 1.0f, 0.8f, 0.0f},
        {"one-shot scale", 0.8f, false, false, 0.5f, 0.5f, 0.4f, 0.2f},
        {"above 1 is clamped", 3.0f, false, false, 1.0f, 2.0f, 1.0f, 1.0f},
        {"below 0 is clamped", -1.0f, false, false, 1.0f, 1.0f, 0.0f, 0.0f},
        {"not a number is silent", NAN, false, false, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    const auto* clip = Clip("Audio/Long", 10.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left another listener volume, which would spoil atStart.
        system->SetListenerVolume(1.0f);
        AudioSource* s = Source("Emitter", clip);
        s->volume = c.volume;
        s->PlayOneShot(clip, c.scale);
        // A one-shot is not the main voice, so MainVoice would not find it; on this fresh source
        // it is the first in the list.
        const audio::VoiceId id = system->VoicesOf(*s).at(0);
        // Played keeps the parameters from the start, whereas Live further down reads the current
        // ones.
        EXPECT_FLOAT_EQ(silent->Played().back().params.volume, c.atStart)
            << "recorded as it was when it started";
        // Changed while it plays: the back end hears of it at the end of the frame.
        s->mute = c.mute;
        s->ignoreListenerVolume = c.ignoreListener;
        system->SetListenerVolume(c.listener);
        world.Step();
        EXPECT_FLOAT_EQ(Live(id).volume, c.expected);
        world.DestroyImmediate(&s->gameObject());
    }
    // The last row left the listener volume at 1. NaN is logged and changes nothing, and 7 does
    // not raise it above 1.
    system->SetListenerVolume(NAN);
    EXPECT_EQ(system->ListenerVolume(), 1.0f);
    EXPECT_TRUE(world.log.Contains("listener volume: not a number", true));
    system->SetListenerVolume(7.0f);
    EXPECT_EQ(system->ListenerVolume(), 1.0f);
}

TEST_F(AudioSourceTest, PlayRestartsTheMainClipAndLeavesOneShotsAlone) {
    const auto* click = Clip("Audio/Click", 0.5f);
    const auto* shot = Clip("Audio/Shot", 0.5f);
    AudioSource* s = Source("Emitter", click);
    s->Play();
    s->PlayOneShot(shot);
    world.RunFrames(10);
    const audio::VoiceId first = system->MainVoice(*s);
    s->Play();
    const audio::VoiceId second = system->MainVoice(*s);
    EXPECT_NE(first, second);
    EXPECT_FALSE(silent->IsLive(first));
    // A replaced voice gets its own reason, so it can be told apart from one ended by Stop.
    EXPECT_EQ(silent->Stopped().back().reason, StopReason::Restarted);
    // Playback time follows the main voice: the one-shot is already 10 frames in, but the new main
    // voice stands at 0.
    EXPECT_EQ(s->PlaybackTime(), 0.0f);
    EXPECT_EQ(system->VoicesOf(*s).size(), 2u) << "the new main voice and the one-shot";

    // Play without a clip ends the main voice and starts nothing.
    s->clip = nullptr;
    s->Play();
    EXPECT_EQ(system->MainVoice(*s), 0u);
    EXPECT_EQ(silent->Stopped().back().reason, StopReason::Stopped);
    EXPECT_TRUE(s->IsPlaying()) << "the one-shot still plays";
    s->PlayOneShot(nullptr);
    // Unlike Play without a clip, Stop ends the one-shots as well.
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(silent->LiveCount(), 0u);
    // Click, shot and click again make three starts; the two calls with a null clip added none.
    // The assert also guards the indexing below.
    ASSERT_EQ(silent->Played().size(), 3u);
    EXPECT_EQ(silent->Played()[1].clipName, "Shot");
    EXPECT_TRUE(silent->Played()[1].oneShot);
    EXPECT_EQ(silent->Played()[2].source, "/Emitter");
}

TEST_F(AudioSourceTest, OneShotsNeverLoopAndEachEndsOnItsOwn) {
    AudioSource* s = Source("Emitter");
    // Set to show that one-shots ignore it; if they looped, the source would still be playing at
    // the end.
    s->loop = true;
    s->PlayOneShot(Clip("Audio/A", 0.1f));
    world.RunFrames(3);
    s->PlayOneShot(Clip("Audio/B", 0.1f));
    // Each clip lasts 6 frames and B began 3 frames after A, so here A has had its 6 and B has 3
    // left.
    world.RunFrames(FramesFor(0.1) - 3);
    EXPECT_EQ(system->VoicesOf(*s).size(), 1u);
    world.RunFrames(3);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, EnablingPlaysOnAwakeAndDisablingOrDestroyingStops) {
    const auto* clip = Clip("Audio/Loop", 1.0f);
    engine::GameObject* go = world.CreateGameObject("Radio");
    // Inactive while it is being set up, so that playing on awake waits until the clip and flags
    // are in place.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    auto* quiet = go->AddComponent<AudioSource>();
    quiet->clip = clip;
    quiet->playOnAwake = false;
    EXPECT_FALSE(s->IsPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());

    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(silent->Stopped().back().reason, StopReason::Stopped);
    s->Play();  // refused while disabled
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(world.log.Contains("AudioSource on /Radio: Play refused", true));
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying()) << "playOnAwake plays on every enable";
    go->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    // Starts the looping clip again through playOnAwake, so with the one-shot below there are two
    // voices for the destroy to end.
    go->SetActive(true);
    s->PlayOneShot(clip);
    world.Destroy(go);
    // Destroy, unlike DestroyImmediate, is checked after a step, by which time the object and its
    // voices must be gone.
    world.Step();
    EXPECT_EQ(system->VoiceCount(), 0u);
    EXPECT_EQ(silent->LiveCount(), 0u);
}

TEST_F(AudioSourceTest, TooManyVoicesEndTheOldestOneShotFirst) {
    const auto* clip = Clip("Audio/Long", 10.0f);
    AudioSource* music = Source("Music", clip);
    music->Play();
    AudioSource* s = Source("Gun");
    // With the music this is 11 voices over the limit. The music is older than all the one-shots,
    // so cutting purely by age would end it first.
    for (std::size_t i = 0; i < audio::AudioSystem::kMaxVoices + 10; ++i) s->PlayOneShot(clip);
    EXPECT_EQ(system->VoiceCount(), audio::AudioSystem::kMaxVoices);
    EXPECT_EQ(silent->LiveCount(), audio::AudioSystem::kMaxVoices);
    EXPECT_NE(system->MainVoice(*music), 0u) << "the music is not the one cut";
    // Entry 0 is the music, so entry 1 is the first one-shot.
    EXPECT_FALSE(silent->IsLive(silent->Played()[1].id)) << "the first one-shot went first";
}

TEST_F(AudioSourceTest, PositionalSoundsRollOffAndPanFromTheListener) {
    const auto* clip = Clip("Audio/Long", 10.0f);
    AudioSource* s = Source("Emitter", clip);
    s->spatialBlend = 1.0f;
    s->Play();
    EXPECT_FLOAT_EQ(system->ParamsFor(*s).distanceGain, 1.0f) << "no listener: heard flat";

    engine::GameObject* ears = world.CreateGameObject("Camera");
    ears->AddComponent<audio::AudioListener>();
    ears->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // facing +X: its right is -Z
    // Linear gain falls from 1 at minDistance to 0 at maxDistance: at 5.5 between 1 and 10 it is 1
    // - 4.5/9 = 0.5. Logarithmic gain is minDistance / distance, 1/4 = 0.25, and stays at its
    // maxDistance value beyond that, 2/10 = 0.2 at 40. spatialBlend mixes from flat, so half of it
    // turns gain 0.5 into 0.75 and pan 1 into 0.5. With max below min the linear formula would
    // give 2 at distance 3; the gain must be 0 instead.
    const struct {
        const char* name;
        math::Vector3 at;
        audio::RolloffMode mode;
        float blend, minD, maxD, gain, pan;
    } cases[] = {
        {"linear half way", {0, 0, -5.5f}, audio::RolloffMode::Linear, 1.0f, 1.0f, 10.0f, 0.5f, 1.0f},
        {"linear inside min", {0, 0, 0.5f}, audio::RolloffMode::Linear, 1.0f, 1.0f, 10.0f, 1.0f, -1.0f},
        {"linear beyond max", {30, 0, 0}, audio::RolloffMode::Linear, 1.0f, 1.0f, 10.0f, 0.0f, 0.0f},
        {"logarithmic", {4, 0, 0}, audio::RolloffMode::Logarithmic, 1.0f, 1.0f, 500.0f, 0.25f, 0.0f},
        {"logarithmic held past max",
         {40, 0, 0},
         audio::RolloffMode::Logarithmic,
         1.0f,
         2.0f,
         10.0f,
         0.2f,
         0.0f},
        {"half blended", {0, 0, -5.5f}, audio::RolloffMode::Linear, 0.5f, 1.0f, 10.0f, 0.75f, 0.5f},
        {"flat", {0, 0, -30}, audio::RolloffMode::Linear, 0.0f, 1.0f, 10.0f, 1.0f, 0.0f},
        {"max below min", {0, 0, -3}, audio::RolloffMode::Linear, 1.0f, 2.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s->transform().SetPosition(c.at);
        s->rolloffMode = c.mode;
        s->spatialBlend = c.blend;
        s->minDistance = c.minD;
        s->maxDistance = c.maxD;
        // One voice serves all the rows; the step carries the new position and settings to it. The
        // 10 s clip outlasts these few frames.
        world.Step();
        const audio::VoiceParams p = Live(system->MainVoice(*s));
        EXPECT_NEAR(p.distanceGain, c.gain, 1e-4f);
        EXPECT_NEAR(p.pan, c.pan, 1e-4f);
    }
    // A disabled listener no longer counts, which leaves none active.
    ears->GetComponent<audio::AudioListener>()->SetEnabled(false);
    EXPECT_EQ(system->ActiveListener(), nullptr);
}

TEST_F(AudioSourceTest, SceneDataSetsEveryFieldAndRefusesAnUnknownRolloff) {
    // The clips named below come from the real content folder, not from tones made by the fixture.
    world.resources.SetRoot(audiotest::kContent);
    // Several float fields are given as whole numbers, which must load just as well as decimals.
    const nlohmann::json source = {{"type", "AudioSource"},
                                   {"clip", "Audio/Footstep"},
                                   {"volume", 0.3},
                                   {"pitch", 0.9},
                                   {"mute", true},
                                   {"ignoreListenerVolume", true},
                                   {"spatialBlend", 1},
                                   {"dopplerLevel", 0},
                                   {"bypassEffects", true},
                                   {"bypassListenerEffects", true},
                                   {"bypassReverbZones", true},
                                   {"minDistance", 2},
                                   {"maxDistance", 10},
                                   {"rolloffMode", "Linear"},
                                   {"playOnAwake", true},
                                   {"loop", true}};
    const nlohmann::json scene = {{"kind", "scene"},
                                  {"objects", {{{"name", "Npc"}, {"components", {source}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Test")));
    auto* s = world.Find("Npc")->GetComponent<AudioSource>();
    ASSERT_TRUE(s && s->clip);
    EXPECT_EQ(s->clip->Name(), "Footstep");
    EXPECT_FLOAT_EQ(s->volume, 0.3f);
    EXPECT_FLOAT_EQ(s->pitch, 0.9f);
    EXPECT_TRUE(s->mute && s->ignoreListenerVolume && s->bypassEffects && s->bypassListenerEffects &&
                s->bypassReverbZones && s->loop);
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(s->dopplerLevel, 0.0f);
    EXPECT_FLOAT_EQ(s->minDistance, 2.0f);
    EXPECT_FLOAT_EQ(s->maxDistance, 10.0f);
    EXPECT_EQ(s->rolloffMode, audio::RolloffMode::Linear);
    EXPECT_TRUE(s->IsPlaying()) << "played on awake when the scene loaded";
    const audio::VoiceParams p = Live(system->MainVoice(*s));
    EXPECT_TRUE(p.bypassEffects && p.bypassListenerEffects && p.bypassReverbZones);
    EXPECT_EQ(p.dopplerLevel, 0.0f);

    // A button may bind PlayOneShot with a clip as its constant argument.
    const engine::MethodInfo* m = s->GetTypeInfo()->FindMethod("PlayOneShot");
    ASSERT_TRUE(m);
    // The method's description tells a binding which kind of argument to supply and which asset
    // type it must have.
    EXPECT_EQ(m->arg, engine::BoundArg::Kind::Asset);
    EXPECT_EQ(m->assetType, "AudioClip");
    engine::BoundArg arg;
    arg.kind = engine::BoundArg::Kind::Asset;
    // If the clip failed to load, the argument would be null and no voice would start, so the
    // check below would still find Footstep as the last one played.
    arg.asset = world.resources.LoadAny("Audio/Click").ValueOr(nullptr);
    m->invoke(*s, arg);
    EXPECT_EQ(silent->Played().back().clipName, "Click");

    for (const nlohmann::json& bad : {nlohmann::json("Cubic"), nlohmann::json(2), nlohmann::json(true)}) {
        // A fresh copy for each value, so the rolloff is the one thing wrong with it. An unknown
        // name, a number and a boolean must all be refused with an error naming the field.
        nlohmann::json broken = scene;
        broken["objects"][0]["components"][0]["rolloffMode"] = bad;
        const engine::Result<void> loaded = world.LoadSceneFromData(broken, "Broken");
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.Error().find("rolloffMode"), std::string::npos) << loaded.Error();
    }
}

// A back end that outlives the world, to see what the world's end does to playing voices.
class Tally : public audio::SilentBackend {
public:
    // Keeps a reference to the caller's vector, which must therefore outlive this back end.
    explicit Tally(std::vector<audio::SilentBackend::Stop>& out) : out(out) {}
    void StopVoice(audio::VoiceId id, StopReason reason) override { out.push_back({id, reason}); }
    std::vector<audio::SilentBackend::Stop>& out;
};

TEST(AudioTeardownTest, TheWorldsEndStopsEveryVoiceThroughItsSource) {
    // Declared outside the inner block so the list can still be read once the world is gone.
    std::vector<audio::SilentBackend::Stop> stops;
    // Outlives the world, as the loader's assets do.
    std::unique_ptr<audio::AudioClip> clip = audio::AudioClip::MakeTone({}).Value();
    {
        engine::World world;
        world.log.SetEcho(false);
        audio::RegisterTypes(world);
        // The back end is handed over with its ownership, so the test keeps just the vector to
        // look at afterwards.
        auto& system = audio::AudioSystem::Install(world, std::make_unique<Tally>(stops));
        auto* a = world.CreateGameObject("A")->AddComponent<AudioSource>();
        a->clip = clip.get();
        a->loop = true;
        a->Play();
        // Covers an object kept across scene loads next to an ordinary one, and a looping main
        // voice next to a one-shot; the world's end must stop both.
        world.DontDestroyOnLoad(&a->gameObject());
        world.CreateGameObject("B")->AddComponent<AudioSource>()->PlayOneShot(clip.get());
        ASSERT_EQ(system.VoiceCount(), 2u);
        world.Step();
    }
    // Exactly two entries: each voice is stopped once, neither missed nor reported twice.
    ASSERT_EQ(stops.size(), 2u);
    for (const auto& s : stops) EXPECT_EQ(s.reason, StopReason::Stopped);
}

}  // namespace
