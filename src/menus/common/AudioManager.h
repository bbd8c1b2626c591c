#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

namespace menus {

/// Owns the background music and the interface click, and applies the player's two audio switches.
/// The switches work differently: music is muted on its own source, while sound goes through the
/// world's listener volume, which silences every sound in the game; the music source ignores that
/// volume, so switching sound off never touches the music. Both switches live in `state::Prefs` and
/// are applied again each time the game starts.
///
/// A long-lived singleton that comes with the scene data (see `engine::ClaimSingleton`); a duplicate
/// removes its object at once, before its own music source can start playing.
class AudioManager : public engine::Component {
public:
    /// The single live manager; nullptr until the first manager object is activated.
    static AudioManager* Instance() { return instance.Get(); }

    /// Plays the background music; its clip, looping and automatic start are scene data.
    engine::Ref<audio::AudioSource> musicSource;
    /// Plays the click.
    engine::Ref<audio::AudioSource> soundsSource;
    /// The button click; owned by the resource loader.
    const audio::AudioClip* btnSound = nullptr;

    /// Unmutes the music when `enable` is true, mutes it otherwise, then stores `enable` as the music
    /// switch.
    void EnableMusic(bool enable);
    /// Sets the listener volume to 1 when `enable` is true, to 0 otherwise, then stores `enable` as the
    /// sound switch.
    void EnableSound(bool enable);
    /// Sets the music source's own volume (0..1), scaled by the stored music volume setting. While
    /// the music is muted the new volume waits for the unmute.
    void SetBGMusicVolume(float volume);
    /// Applies the stored music and sound volume settings again (after the settings panel moved
    /// them): the music keeps the level last asked for by `SetBGMusicVolume`.
    void ApplyVolumes();
    /// Mutes or unmutes the music without touching its volume or the stored switch.
    void MuteBGMusic();
    void UnmuteBGMusic();
    /// Puts `btnSound` on the sounds source and plays it from the start, cutting a click still playing.
    void PlayBtnSound();

    /// Registers "AudioManager" with its three fields and the operations above as bindable methods.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    /// Makes the music deaf to the listener volume, then applies the stored music and sound switches
    /// (writing them back, so a fresh installation stores both as on).
    void Start() override;

private:
    static thread_local engine::Ref<AudioManager> instance;
    float MusicScale() const;
    float SoundScale() const;

    float musicLevel = 1.0f;  // the level the game asked for, before the player's volume
    bool soundOn = true;
};

}  // namespace menus
