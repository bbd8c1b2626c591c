/*
 * Turns gun and damage events into the strengths, angles and flags that the HUD draws. The event
 * handlers store time stamps and play sounds; LateUpdate then works out each cue from the age of
 * its stamp, so no cue needs a timer of its own. Subscribe ties the component to the player and
 * the guns in his weapon set, and must run again when that set may have changed. The results go
 * into the world's shared kit::HudCues, which is reset when the component is disabled or has no
 * player.
 */
#include "mission/CombatCues.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "mission/GameUI.h"
#include "mission/LevelManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Faction.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HudCues.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/Physics.h"
#include "state/Level.h"

namespace mission {

namespace {

// 1 when fresh, falling to 0 at `seconds`.
float Fade(float age, float seconds) {
    // An age below 0 counts as fresh, and an age at or past the end gives 0, so the result stays
    // within 0 to 1 and a `seconds` of 0 is never divided by. A hit marker of 0.3 s that is 0.15 s
    // old gets 0.5.
    if (age < 0.0f || age >= seconds) return age < 0.0f ? 1.0f : 0.0f;
    return 1.0f - age / seconds;
}

}  // namespace

void CombatCues::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<CombatCues>(types, "CombatCues")
        .Field("player", &CombatCues::player)
        .Field("headshotReward", &CombatCues::headshotReward)
        .Field("hitSnd", &CombatCues::hitSnd)
        .Field("headshotSnd", &CombatCues::headshotSnd)
        .Field("killSnd", &CombatCues::killSnd)
        .Field("heartbeatSnd", &CombatCues::heartbeatSnd);
}

float CombatCues::Pulse(float now) {
    // `beat` is the position within the current pulse, from 0 up to 1; a negative time counts as
    // 0.
    const float beat = std::fmod(std::max(now, 0.0f), kPulseSeconds) / kPulseSeconds;
    // Rises to 1 over the first 15% of the pulse, falls to 0 at 75% and rests there until the next
    // one. At 0.45 s `beat` is 0.5, which gives 1 - 0.35 / 0.6, about 0.42.
    return beat < 0.15f ? beat / 0.15f : std::max(0.0f, 1.0f - (beat - 0.15f) / 0.6f);
}

float CombatCues::Now() const {
    return world().time.Now();
}

void CombatCues::Play(const audio::AudioClip* clip) {
    if (audio::AudioSource* v = voice.Get(); v && clip) v->PlayOneShot(clip);
}

void CombatCues::Awake() {
    voice = GetComponent<audio::AudioSource>();
    if (player) return;
    if (engine::GameObject* go = world().Find("FPS Player"))
        player = go->GetComponent<kit::PlayerCharacter>();
}

void CombatCues::Start() {
    if (const LevelManager* manager = world().FindObjectOfType<LevelManager>())
        if (const state::Level* level = manager->CurrentLevelInfo())
            headshotReward = level->rewardPerHeadshot;
    // The weapon set lists its guns by the time every object has woken.
    Subscribe(false);
    // Subscribing anew picks up guns that the set did not list yet when OnEnable ran.
    Subscribe(true);
}

void CombatCues::OnEnable() {
    Subscribe(true);
}

void CombatCues::OnDisable() {
    Subscribe(false);
    // LateUpdate no longer refreshes the cues of a disabled component, so the last ones would stay
    // on screen without this.
    kit::HudCues::Of(world()).Reset();
}

// Handlers are always taken off before they are added, so repeated calls never report one hit
// twice. Passing false stops after the removal.
void CombatCues::Subscribe(bool on) {
    kit::PlayerCharacter* pc = player.Get();
    // Goes by the guns remembered in `followed`, not by the weapon set, so a gun that has since
    // left the set is released too.
    for (const engine::Ref<kit::GunComponent>& g : followed)
        if (kit::GunComponent* gun = g.Get()) gun->TargetHit.Remove(this, &CombatCues::OnTargetHit);
    followed.clear();
    if (pc) pc->Damaged.Remove(this, &CombatCues::OnDamaged);
    if (!on || !pc) return;
    pc->Damaged.Add(this, &CombatCues::OnDamaged);
    if (const kit::PlayerArsenal* arsenal = pc->Arsenal())
        for (const engine::Ref<engine::GameObject>& weapon : arsenal->weaponOrder)
            if (const engine::GameObject* go = weapon.Get())
                if (kit::GunComponent* gun = go->GetComponent<kit::GunComponent>()) {
                    gun->TargetHit.Add(this, &CombatCues::OnTargetHit);
                    followed.emplace_back(gun);
                }
}

void CombatCues::OnTargetHit(kit::GunComponent* gun, const engine::EventArgs&) {
    const kit::GunComponent::HitReport& hit = gun->LastHit();
    // Hits on anything but an NPC give no marker and no sound.
    if (!hit.npc) return;
    hitTime = Now();
    if (hit.head) headshotTime = Now();
    if (hit.killed) killTime = Now();
    // A killing headshot sets all three stamps and plays headshotSnd and killSnd; a killing body
    // shot plays hitSnd and killSnd.
    Play(hit.head ? headshotSnd : hitSnd);
    if (hit.killed) Play(killSnd);
}

void CombatCues::OnDamaged(kit::PlayerCharacter* pc, const engine::EventArgs&) {
    damageTime = Now();
    // New hits are appended, so the front is the oldest; with eight arrows held, a ninth hit drops
    // the first.
    if (hurts.size() >= kMaxArrows) hurts.erase(hurts.begin());
    hurts.push_back({pc->LastDamage().from, Now()});
}

bool CombatCues::CentreOnEnemy(const kit::PlayerCharacter& pc, const kit::GunComponent* gun) const {
    const kit::LookController* look = pc.Look();
    physics::Physics* ph = physics::Physics::Find(world());
    // The gun supplies the range and layer mask of the ray, so without a drawn gun nothing counts
    // as aimed at.
    if (!look || !ph || !gun) return false;
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    const engine::Transform& view = look->transform();
    const engine::GameObject* weapons = pc.weaponObj.Get();
    auto passed = [&](const physics::RaycastHit& hit) {  // the player's own body and weapons
        const engine::GameObject* go = hit.gameObject.Get();
        // A hit without an object is passed over too, which is why `go` can be used unchecked
        // after the test in the loop.
        return !go || go->transform().IsChildOf(pc.transform()) ||
               (weapons && go->transform().IsChildOf(weapons->transform()));
    };
    for (const physics::RaycastHit& hit : ph->RaycastUntil(
             view.Position(), view.Forward(), gun->range, gun->hitMask,
             [&](const physics::RaycastHit& hit) { return !passed(hit); }, settings)) {
        // The query stops at the first hit that is not passed, but its results may still hold the
        // player's own parts met on the way.
        if (passed(hit)) continue;
        const engine::GameObject* go = hit.gameObject.Get();
        const kit::NpcBrain* brain = go->GetComponentInParent<kit::NpcBrain>();
        if (!brain) return false;  // the first thing met hides what lies behind it
        const kit::NpcHealth* health = brain->gameObject().GetComponent<kit::NpcHealth>();
        // An enemy without an NpcHealth counts as alive.
        return kit::IsHostileToPlayer(brain->factionNum) && !(health && health->IsDead());
    }
    return false;
}

void CombatCues::LateUpdate() {
    kit::HudCues& cues = kit::HudCues::Of(world());
    const kit::PlayerCharacter* pc = player.Get();
    if (!pc) {
        cues.Reset();
        return;
    }
    const float now = Now();
    const kit::PlayerArsenal* arsenal = pc->Arsenal();
    const kit::GunComponent* gun = arsenal ? arsenal->CurrentGun() : nullptr;
    const float pulse = Pulse(now);

    cues.visible = true;
    cues.crosshair = pc->crosshairEnabled && !pc->IsDead();
    // Zooming scales the spread by the gun's own factor, and a negative result becomes 0.
    cues.spreadDegrees =
        gun ? std::max(0.0f, gun->inaccuracy * (pc->zoomed ? gun->zoomSpreadScale : 1.0f)) : 0.0f;
    // Infinity gets through the max above, so it is caught here before the renderer reads it.
    if (!std::isfinite(cues.spreadDegrees)) cues.spreadDegrees = 0.0f;
    cues.onEnemy = cues.crosshair && CentreOnEnemy(*pc, gun);

    cues.hitMarker = Fade(now - hitTime, kHitSeconds);
    cues.headshotMarker = Fade(now - headshotTime, kHeadshotSeconds);
    cues.headshotText = "+" + std::to_string(headshotReward);
    cues.killMarker = Fade(now - killTime, kKillSeconds);

    cues.damageFlash = Fade(now - damageTime, kFlashSeconds);
    // Expired hits go first, so the loop below builds arrows from those still fading.
    std::erase_if(hurts, [&](const Hurt& h) { return now - h.time >= kArrowSeconds; });
    cues.damageArrows.clear();
    if (const kit::LookController* look = pc->Look()) {
        const engine::Transform& view = look->transform();
        const math::Vector3 forward = view.Forward(), right = view.Right();
        for (const Hurt& h : hurts) {
            const math::Vector3 to = h.from - view.Position();
            const float x = glm::dot(to, right), z = glm::dot(to, forward);
            // A shooter straight above or below the view has no direction on the screen plane of
            // the arrows, so his arrow is left out for this frame but his entry is kept.
            if (std::fabs(x) < 1e-4f && std::fabs(z) < 1e-4f) continue;
            // The angle is 0 straight ahead, positive to the right and about pi behind: x = 5, z =
            // 0 gives about 1.57. It is worked out anew each frame, so arrows turn with the view.
            cues.damageArrows.push_back({std::atan2(x, z), Fade(now - h.time, kArrowSeconds)});
        }
    }

    // Rounded down like the HUD's number, so 19.9 points are low and 20.0 are not.
    cues.lowHealth = !pc->IsDead() && int(std::floor(pc->HitPoints())) < kLowHealth;
    cues.pulse = cues.lowHealth ? pulse : 0.0f;
    const int beatNumber = int(std::max(now, 0.0f) / kPulseSeconds);
    if (cues.lowHealth && beatNumber != lastBeat) Play(heartbeatSnd);
    // The -1 makes the heartbeat sound at once when health next becomes low, even in the middle of
    // a pulse.
    lastBeat = cues.lowHealth ? beatNumber : -1;
    // A value of -1 means no reload is under way, which keeps it apart from a reload at progress
    // 0.
    cues.reload = gun && gun->IsReloading() ? gun->ReloadProgress() : -1.0f;
    cues.magazineEmpty = gun && gun->BulletsLeft() == 0;
    cues.emptyPulse = cues.magazineEmpty ? pulse : 0.0f;
}

}  // namespace mission
