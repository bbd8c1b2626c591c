/*
 * Holds the game's music and click sources and applies the player's audio switches and volumes to
 * them. Music is controlled on its own source, while the sound switch and sound volume act on the
 * listener. Awake claims the single instance, then Start takes the music's initial level and
 * applies what Prefs holds. `musicLevel` and `soundOn` keep the requested state apart from the
 * stored volumes, so ApplyVolumes can work out the result again at any time.
 */
#include "menus/common/AudioManager.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "state/Prefs.h"

namespace menus {

thread_local engine::Ref<AudioManager> AudioManager::instance;

void AudioManager::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<AudioManager>(types, "AudioManager")
        .Field("musicSource", &AudioManager::musicSource)
        .Field("soundsSource", &AudioManager::soundsSource)
        .Field("btnSound", &AudioManager::btnSound)
        .Method("EnableMusic", &AudioManager::EnableMusic)
        .Method("EnableSound", &AudioManager::EnableSound)
        .Method("SetBGMusicVolume", &AudioManager::SetBGMusicVolume)
        .Method("MuteBGMusic", &AudioManager::MuteBGMusic)
        .Method("UnmuteBGMusic", &AudioManager::UnmuteBGMusic)
        .Method("PlayBtnSound", &AudioManager::PlayBtnSound);
}

// A duplicate goes at once: deferred, it would still start its own music (its sources play on
// awake) and apply the switches once more before the end of the frame.
void AudioManager::Awake() {
    engine::ClaimSingleton(instance, *this, /*immediately=*/true);
}

void AudioManager::Start() {
    const std::string where = "AudioManager on " + gameObject().Path() + ": ";
    if (!musicSource)
        world().log.Error(where + "musicSource is not set; the music switch and volume do nothing");
    if (!soundsSource) world().log.Error(where + "soundsSource is not set; buttons play no click");
    if (audio::AudioSource* music = musicSource.Get()) {
        // The sound switch sets the listener's volume to 0; without this flag it would silence the
        // music as well.
        music->ignoreListenerVolume = true;
        // Taken before any scaling. Read after ApplyVolumes, it would already contain the player's
        // volume, which would then be applied twice.
        musicLevel = music->volume;
    }
    const state::Prefs* prefs = engine::InstanceOrLog<state::Prefs>(
        world(), where + "no Prefs is active; music and sound start on and are not stored");
    EnableMusic(prefs ? prefs->IsMusicOn() : true);
    EnableSound(prefs ? prefs->IsSoundOn() : true);
    ApplyVolumes();
}

// The stored volume as a share of the maximum, or full volume without Prefs. Both sides are made
// float, since whole-number division would give 0 for everything below the maximum.
float AudioManager::MusicScale() const {
    const state::Prefs* prefs = state::Prefs::Instance();
    return prefs ? float(prefs->MusicVolume()) / float(state::Prefs::kMaxVolume) : 1.0f;
}

float AudioManager::SoundScale() const {
    const state::Prefs* prefs = state::Prefs::Instance();
    return prefs ? float(prefs->SoundVolume()) / float(state::Prefs::kMaxVolume) : 1.0f;
}

// Starts from the unscaled `musicLevel`, so repeated calls do not make the music quieter each
// time. A new sound volume stays silent while the sound is switched off.
void AudioManager::ApplyVolumes() {
    SetBGMusicVolume(musicLevel);
    audio::AudioSystem::Of(world()).SetListenerVolume(soundOn ? SoundScale() : 0.0f);
}

// Muting leaves the volume alone, so the music comes back at its former level. The switch is
// stored even when there is no music source.
void AudioManager::EnableMusic(bool enable) {
    if (audio::AudioSource* music = musicSource.Get()) music->mute = !enable;
    if (state::Prefs* prefs = state::Prefs::Instance()) prefs->SetIsMusicOn(enable);
}

void AudioManager::EnableSound(bool enable) {
    soundOn = enable;
    audio::AudioSystem::Of(world()).SetListenerVolume(enable ? SoundScale() : 0.0f);
    if (state::Prefs* prefs = state::Prefs::Instance()) prefs->SetIsSoundOn(enable);
}

void AudioManager::SetBGMusicVolume(float volume) {
    // Kept unscaled: a request of 0.8 with the player's volume at half plays at 0.4, and at 0.8
    // once that volume is full and applied.
    musicLevel = volume;
    if (audio::AudioSource* music = musicSource.Get()) music->volume = volume * MusicScale();
}

// Unlike EnableMusic, this does not touch the stored switch, so the player's choice outlasts the
// mute.
void AudioManager::MuteBGMusic() {
    if (audio::AudioSource* music = musicSource.Get()) music->mute = true;
}

void AudioManager::UnmuteBGMusic() {
    if (audio::AudioSource* music = musicSource.Get()) music->mute = false;
}

void AudioManager::PlayBtnSound() {
    audio::AudioSource* sounds = soundsSource.Get();
    if (!sounds) return;
    // Assigned on each call, so the click is played whatever clip the source held before.
    sounds->clip = btnSound;
    sounds->Play();
}

}  // namespace menus
