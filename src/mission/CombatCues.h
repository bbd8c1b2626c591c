#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Math.h"

namespace audio {
class AudioClip;
class AudioSource;
}  // namespace audio
namespace engine {
class TypeRegistry;
}
namespace kit {
class GunComponent;
class PlayerCharacter;
}  // namespace kit

namespace mission {

/// Fills the renderer's combat cues (kit::HudCues) each frame from what the player and his guns
/// publish: the crosshair flag, the drawn gun's spread, whether the view's centre is on a living
/// enemy, the hits the guns report (hit, headshot with the level's headshot reward, kill), the damage
/// the player takes and where it came from, low health, reloading and an empty magazine. Sits on the
/// HUD's object, so hiding the HUD hides the cues too.
///
/// Every cue lasts a fixed time of game seconds from its event (`k...Seconds`) and fades over it; an
/// arrow is kept per hit on the player and points from the current view towards its shooter.
///
/// Sounds, on the AudioSource of its own object when there is one: `hitSnd` on a hit (`headshotSnd`
/// instead on a head), `killSnd` as well on a kill, `heartbeatSnd` once per pulse while health is low.
class CombatCues : public engine::Component {
public:
    static constexpr float kHitSeconds = 0.3f;
    static constexpr float kHeadshotSeconds = 1.0f;
    static constexpr float kKillSeconds = 0.7f;
    static constexpr float kFlashSeconds = 0.4f;
    static constexpr float kArrowSeconds = 1.5f;
    /// One heartbeat (and one pulse of the edge and the empty-magazine prompt) per this many seconds.
    static constexpr float kPulseSeconds = 0.9f;
    static constexpr std::size_t kMaxArrows = 8;
    /// Below this many hit points the edge pulses (the HUD's red health text uses the same mark).
    static constexpr int kLowHealth = 20;

    /// Found on "FPS Player" when empty.
    engine::Ref<kit::PlayerCharacter> player;
    /// Shown as "+N" on a headshot; the running level's reward when the level manager knows it.
    int headshotReward = 20;
    const audio::AudioClip* hitSnd = nullptr;
    const audio::AudioClip* headshotSnd = nullptr;
    const audio::AudioClip* killSnd = nullptr;
    const audio::AudioClip* heartbeatSnd = nullptr;

    /// The heartbeat's strength at game time `now`, 0 to 1: a quick rise and a slower fall once per
    /// `kPulseSeconds`. The low-health edge, the "RELOAD" prompt and the HUD's empty ammunition
    /// text all beat with it.
    static float Pulse(float now);

    /// Game seconds since the last hit of each kind (large until the first).
    float SinceHit() const { return Now() - hitTime; }
    float SinceHeadshot() const { return Now() - headshotTime; }
    float SinceKill() const { return Now() - killTime; }

    /// Registers "CombatCues" with its fields player, headshotReward and the four sounds.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void OnTargetHit(kit::GunComponent* gun, const engine::EventArgs& e);
    void OnDamaged(kit::PlayerCharacter* pc, const engine::EventArgs& e);
    void Subscribe(bool on);
    float Now() const;
    bool CentreOnEnemy(const kit::PlayerCharacter& pc, const kit::GunComponent* gun) const;

    struct Hurt {
        math::Vector3 from{0.0f};
        float time = 0.0f;
    };
    void Play(const audio::AudioClip* clip);

    std::vector<Hurt> hurts;
    engine::Ref<audio::AudioSource> voice;
    int lastBeat = -1;
    std::vector<engine::Ref<kit::GunComponent>> followed;
    float hitTime = -100.0f, headshotTime = -100.0f, killTime = -100.0f, damageTime = -100.0f;
};

}  // namespace mission
