/*
 * Checks the audio manager against a silent backend that keeps a record of the voices instead of
 * sounding them. Prepare registers the types and installs the audio system in a world, Load then
 * builds a scene from JSON and runs one frame so that the components start, and LoadWithManagers
 * picks up the manager instance. Tests change switches and volumes through the manager and read
 * the effect in three places: the listener volume, the parameters of the live voices and the
 * stored switches. Voice parameters follow at the end of a frame, so a Step belongs between a
 * change to the music and the check of what is heard.
 */
#include <gtest/gtest.h>

#include "../../state/StateTestSupport.h"
#include "menus/common/AudioManager.h"
#include "menus/common/CommonTypes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentBackend.h"
#include "support/ResultCheck.h"

namespace {

using menus::AudioManager;

// The managers object as the scene data carries it: the preferences store, the audio manager and its
// two sources as children, with the shipped music and click.
nlohmann::json ManagersObject() {
    // The two sources are referred to by scene path, so the names of the root and its children
    // must stay in step with those paths. The sounds source has playOnAwake off because it should
    // sound on a click, not at the load.
    return {{"name", "Managers"},
            {"components",
             {{{"type", "Prefs"}},
              {{"type", "AudioManager"},
               {"musicSource", "/Managers/Music"},
               {"soundsSource", "/Managers/Sounds"},
               {"btnSound", "Audio/Click"}}}},
            {"children",
             {{{"name", "Music"},
               {"components", {{{"type", "AudioSource"}, {"clip", "Audio/MusicLoop"}, {"loop", true}}}}},
              {{"name", "Sounds"}, {"components", {{{"type", "AudioSource"}, {"playOnAwake", false}}}}}}}};
}

// Both the audio system and the backend are held as raw pointers into the current world; Restart
// replaces them together with it.
class AudioManagerTest : public state_test::StateTest {
protected:
    // The base set-up comes first, because Prepare works on the world.
    void SetUp() override {
        StateTest::SetUp();
        Prepare();
    }
    /// A new world on the same settings file, as after a restart of the game.
    void Restart() {
        // A new world knows none of the menu types and has no audio system, so Prepare must follow
        // before a scene is loaded. The manager pointer stays stale until LoadWithManagers runs.
        MakeWorld();
        Prepare();
    }
    // Has to run before any scene is loaded: the scene data names component types and clips that
    // can be resolved only once the types and the content root are known.
    void Prepare() {
        menus::common::RegisterTypes(*world);
        world->resources.SetRoot(MFPS_SOURCE_DIR "/content");
        system = &audio::AudioSystem::Install(*world);
        silent = system->Silent();
    }
    /// Loads a scene holding `objects` and runs its first frame (the managers' Start).
    void Load(const std::string& name, nlohmann::json objects) {
        ASSERT_TRUE(testsupport::Succeeded(
            world->LoadSceneFromData({{"kind", "scene"}, {"objects", std::move(objects)}}, name)));
        world->Step();
    }
    void LoadWithManagers() {
        Load("Menu", nlohmann::json::array({ManagersObject()}));
        manager = AudioManager::Instance();
        ASSERT_TRUE(manager);
        // Music() and several tests follow these references without a check of their own.
        ASSERT_TRUE(manager->musicSource && manager->soundsSource);
    }
    audio::AudioSource& Music() { return *manager->musicSource; }
    /// What the speakers would get from the music now (as of the last frame's end).
    float MusicVolumeHeard() {
        // A muted voice is still live and reports volume 0, while a stopped one has no parameters
        // at all. The second case fails here and returns -1, a volume that no test expects.
        const audio::VoiceParams* p = silent->LiveParams(system->MainVoice(Music()));
        EXPECT_TRUE(p) << "the music is not playing";
        return p ? p->volume : -1.0f;
    }

    audio::AudioSystem* system = nullptr;
    audio::SilentBackend* silent = nullptr;
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, FreshInstallationStoresBothSwitchesOnAndPlaysTheMusic) {
    LoadWithManagers();
    // The default of -1 shows that the switches were really written at the first start and are not
    // just assumed to be on.
    EXPECT_EQ(Store().GetInt("MusicState", -1), 1);
    EXPECT_EQ(Store().GetInt("SoundState", -1), 1);
    EXPECT_EQ(system->ListenerVolume(), 1.0f);
    EXPECT_FALSE(Music().mute);
    // This flag keeps the music audible when the sound switch takes the listener volume to 0.
    EXPECT_TRUE(Music().ignoreListenerVolume);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_FLOAT_EQ(MusicVolumeHeard(), 1.0f);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(AudioManagerTest, SoundOffSilencesEverySoundButTheMusic) {
    LoadWithManagers();
    // A value other than 1 shows later that switching the sound off leaves the music at its own
    // volume, not at full.
    manager->SetBGMusicVolume(0.6f);
    manager->EnableSound(false);
    EXPECT_EQ(system->ListenerVolume(), 0.0f);
    EXPECT_EQ(Store().GetInt("SoundState", -1), 0);
    EXPECT_EQ(Store().GetInt("MusicState", -1), 1) << "the music switch is not touched";
    manager->PlayBtnSound();
    // The click is still played and recorded, but at volume 0: the switch works through the
    // listener volume and does not hold back the call.
    EXPECT_EQ(silent->Played().back().params.volume, 0.0f) << "the click is silenced";
    world->Step();
    EXPECT_FLOAT_EQ(MusicVolumeHeard(), 0.6f);

    manager->EnableSound(true);
    EXPECT_EQ(system->ListenerVolume(), 1.0f);
    EXPECT_EQ(Store().GetInt("SoundState", -1), 1);
}

// Mute and volume are kept apart: while muted, the source takes the new volume of 0.2 but the
// voice stays at 0, and unmuting brings out 0.2 without its being set again.
TEST_F(AudioManagerTest, MusicVolumeSetWhileMutedTakesEffectOnUnmute) {
    LoadWithManagers();
    manager->EnableMusic(false);
    EXPECT_TRUE(Music().mute);
    EXPECT_EQ(Store().GetInt("MusicState", -1), 0);
    manager->SetBGMusicVolume(0.2f);
    world->Step();
    EXPECT_EQ(MusicVolumeHeard(), 0.0f);
    EXPECT_FLOAT_EQ(Music().volume, 0.2f);
    manager->EnableMusic(true);
    world->Step();
    EXPECT_FLOAT_EQ(MusicVolumeHeard(), 0.2f);
    EXPECT_EQ(Store().GetInt("MusicState", -1), 1);

    // The mission's mute and unmute keep the volume and leave the stored switch alone.
    manager->MuteBGMusic();
    world->Step();
    EXPECT_EQ(MusicVolumeHeard(), 0.0f);
    manager->UnmuteBGMusic();
    world->Step();
    EXPECT_FLOAT_EQ(MusicVolumeHeard(), 0.2f);
    // EnableMusic stores the player's choice; MuteBGMusic and UnmuteBGMusic act on the source
    // alone, so a mission cannot change the setting.
    EXPECT_EQ(Store().GetInt("MusicState", -1), 1);
}

TEST_F(AudioManagerTest, ClickTwiceRestartsItOnTheSameSource) {
    LoadWithManagers();
    manager->PlayBtnSound();
    // Lets the first click advance by a frame, so that a playback time of 0 after the second one
    // means a real restart.
    world->Step();
    const audio::VoiceId first = system->MainVoice(*manager->soundsSource);
    manager->PlayBtnSound();
    // Read without a Step in between: the restart takes effect within the call.
    const audio::VoiceId second = system->MainVoice(*manager->soundsSource);
    ASSERT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_FALSE(silent->IsLive(first));
    // The first voice is cut off with the reason Restarted and one voice is left, so quick taps do
    // not pile up clicks.
    EXPECT_EQ(silent->Stopped().back().id, first);
    EXPECT_EQ(silent->Stopped().back().reason, audio::StopReason::Restarted);
    EXPECT_EQ(system->VoicesOf(*manager->soundsSource).size(), 1u);
    EXPECT_EQ(manager->soundsSource->PlaybackTime(), 0.0f);
    EXPECT_EQ(silent->Played().back().clipName, "Click");
    EXPECT_EQ(silent->Played().back().source, "/Managers/Sounds");
}

TEST_F(AudioManagerTest, StoredSwitchesAreAppliedAtTheNextStart) {
    LoadWithManagers();
    // Both switches are turned away from their defaults, so a start that ignored the store would
    // show up in each check below.
    manager->EnableMusic(false);
    manager->EnableSound(false);
    Restart();
    LoadWithManagers();
    EXPECT_TRUE(Music().mute);
    EXPECT_EQ(system->ListenerVolume(), 0.0f);
    EXPECT_EQ(Store().GetInt("MusicState", -1), 0);
    EXPECT_EQ(Store().GetInt("SoundState", -1), 0);
    world->Step();
    EXPECT_EQ(MusicVolumeHeard(), 0.0f);
}

TEST_F(AudioManagerTest, ADuplicateRemovesItselfBeforeItsMusicStarts) {
    LoadWithManagers();
    // The voice id is the evidence: music stopped and started again would have a new one, even on
    // the same source.
    const audio::VoiceId music = system->MainVoice(Music());
    // The new scene brings a managers object of its own next to the one that outlives the change,
    // plus an ordinary object that must load normally.
    Load("Level", nlohmann::json::array({ManagersObject(), {{"name", "Ground"}}}));
    EXPECT_EQ(AudioManager::Instance(), manager);
    EXPECT_EQ(world->FindObjectsOfType<AudioManager>(true).size(), 1u);
    EXPECT_TRUE(world->Find("Ground"));
    EXPECT_EQ(system->MainVoice(Music()), music) << "the survivor's music goes on through the scene change";
    int musicStarts = 0;
    // Adds up a bool for each recorded start. Exactly one is expected over both scenes; a
    // duplicate that played for even a moment would make it two.
    for (const auto& r : silent->Played()) musicStarts += r.clipName == "MusicLoop";
    EXPECT_EQ(musicStarts, 1) << "the duplicate never started a second music";
}

TEST_F(AudioManagerTest, MissingReferencesAndStoreAreReportedNotFatal) {
    // An audio manager on its own: no sources, no click and no preferences store beside it.
    Load("Bare", nlohmann::json::array({{{"name", "Audio"}, {"components", {{{"type", "AudioManager"}}}}}}));
    AudioManager* bare = AudioManager::Instance();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(world->log.Contains("AudioManager on /Audio: musicSource is not set", true));
    EXPECT_TRUE(world->log.Contains("soundsSource is not set", true));
    EXPECT_TRUE(world->log.Contains("no Prefs is active", true));
    EXPECT_EQ(system->ListenerVolume(), 1.0f);
    // Each call must get along without the references. The listener volume still falls from 1 to
    // 0, since it belongs to the audio system and needs neither a source nor the store.
    bare->EnableMusic(false);
    bare->EnableSound(false);
    bare->SetBGMusicVolume(0.5f);
    bare->MuteBGMusic();
    bare->UnmuteBGMusic();
    bare->PlayBtnSound();
    EXPECT_EQ(system->ListenerVolume(), 0.0f);
    EXPECT_TRUE(silent->Played().empty());
    EXPECT_TRUE(Store().Entries().empty()) << "nothing stored without a Prefs";
}

}  // namespace
