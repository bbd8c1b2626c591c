#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneSearch.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class GunComponent;
class InputLocks;
class LookController;
class NpcBrain;
class PlayerCharacter;
}  // namespace kit
namespace mission {
class Controls;
}

namespace app {

/// How the autopilot plays. `Machine` is the pilot of `play --headless` and the stored transcripts:
/// no reaction time, the head whenever it shows, the trigger held while on target. The others play as
/// a person of that skill does (see `SkillProfile`).
enum class PilotSkill { Machine, Novice, Average, Expert };

/// "machine", "novice", "average" or "expert".
const char* NameOf(PilotSkill skill);
/// The skill named `name` (any letter case), or nothing.
std::optional<PilotSkill> ParsePilotSkill(std::string_view name);

/// The figures a human skill plays by. Times are game seconds, angles degrees.
struct SkillProfile {
    /// From a newly seen enemy to the first turn towards him: `reaction` plus or minus up to
    /// `reactionSpread`, drawn anew for each enemy.
    float reaction = 0.35f;
    float reactionSpread = 0.08f;
    /// Fastest turn of the view (a swipe).
    float turnRate = 240.0f;
    /// Aim error: `firstError` when an enemy is picked up, shrinking by half every `settleHalfLife`
    /// of tracking him towards a wobble of up to `settledError`, drawn anew every `wobbleInterval`.
    float firstError = 4.0f;
    float settleHalfLife = 0.25f;
    float settledError = 0.8f;
    float wobbleInterval = 0.3f;
    /// Share of bursts aimed at the head (when it shows); the rest go to the body.
    float headShare = 0.25f;
    /// A burst: the trigger held for `burstTime` plus or minus a third (automatic guns), or
    /// `burstTaps` taps at most one every `tapInterval` (semi-automatic ones); then a pause of
    /// `burstPause` before the next.
    float burstTime = 0.45f;
    int burstTaps = 3;
    float tapInterval = 0.2f;
    float burstPause = 0.35f;
    /// He fires once his view is within this of the point he is aiming at.
    float fireTolerance = 2.0f;
    /// With no enemy in sight for `safeTime`, he reloads a magazine below `reloadShare` of full.
    float safeTime = 1.5f;
    float reloadShare = 0.5f;
};

/// The figures of a human skill; Machine has none of its own (the Autopilot's fields are its figures).
const SkillProfile& ProfileOf(PilotSkill skill);

/// A player for the headless run and the end-to-end tests that has only what a finger has: it drags
/// the view and presses the on-screen fire and reload buttons. It never fires a gun, deals damage or
/// calls into the mission itself; what it does reaches the game through the same input path as a
/// person's touches, so sensitivity, input locks, hidden or covered buttons and the gun's own rules
/// all apply to it.
///
/// Each frame, in its update (which runs before the kit's input reader, so a drag fed here turns the
/// view in this same frame):
/// - it finds the scene's player ("FPS Player" with its PlayerCharacter), the player's input
///   (InputLocks), look controller and drawn gun, and the touch buttons the input reads (Controls);
///   they are found again whenever they are gone (a scene change);
/// - it does nothing, and lifts any finger it holds, while the input is off (disabled or its object
///   inactive), the player is dead, or game time stands still (pause, mission end);
/// - target: the nearest living NPC of a faction hostile to the player that can be seen from the view
///   (a ray from the look pivot, against the layers the gun's shots hit, reaches the NPC before
///   anything else). The target is kept while it lives and stays in sight; the nearest is looked for
///   again every `scanInterval` game seconds. An NPC on an inactive object is never a target;
/// - aim point: the centre of the target's head hit zone when that is in sight, else of another of its
///   hit zones, else the middle of its body. A seeded offset of up to `aimJitter` degrees, drawn anew
///   every `jitterInterval` game seconds, is added, so that the same seed plays the same game;
/// - look: a drag towards the aim point, at most `turnRate` degrees per game second, fed in look units
///   (degrees over the look controller's sensitivity) through InputLocks::FeedLook; nothing is fed
///   while look is locked or the sensitivity cannot turn the view;
/// - fire: while the view's forward lies within `fireAngle` degrees of the aim point and a ray along it
///   meets the target first, the fire button is held (an automatic gun) or tapped whenever the gun can
///   fire (a semi-automatic one); otherwise it is let go. Nothing is pressed while fire is locked;
/// - reload: the reload button is tapped when the drawn gun's magazine is empty, its reserve is not
///   and it is not reloading yet, at most every `reloadRetry` game seconds. It never switches weapons.
///
/// Buttons are pressed as a finger would press them: through the UI event system at the centre of the
/// Controls' child "FireBtn" / "ReloadBtn" (the press then reaches the Controls in the input step of
/// the next frame). A button that is hidden, off screen or covered by another widget is not pressed.
/// Only when the Controls object has no such child at all (a scene without button widgets) are the
/// Controls' pointer methods called directly, the same ones the buttons are bound to.
///
/// With a human skill (`SetSkill`), the same look input and buttons are driven as a person would:
/// a reaction time before turning to a newly seen enemy, an aim error that shrinks while tracking,
/// body aim with the head now and then, bursts with pauses, and a reload when nobody is in sight.
///
/// Put it on an object that outlives scene changes to play a whole run.
class Autopilot : public engine::Component {
public:
    /// Degrees per game second the view turns at most. Negative or non-finite: the default, with an
    /// error line.
    float turnRate = 240.0f;
    /// Largest aim offset, degrees; 0 aims at the very centre of the aim point.
    float aimJitter = 0.4f;
    /// Game seconds between new aim offsets.
    float jitterInterval = 0.3f;
    /// Largest angle, degrees, between the view's forward and the aim point at which the gun fires.
    float fireAngle = 1.5f;
    /// Game seconds between searches for the nearest target.
    float scanInterval = 0.25f;
    /// Game seconds between two reload taps while the gun stays empty.
    float reloadRetry = 0.5f;

    /// Restarts the autopilot's own random sequence (the aim offsets) from `seed`. The world's random
    /// sequence is never drawn from, so the autopilot changes no other draw of the game.
    void Seed(std::uint64_t seed);
    std::uint64_t SeedValue() const { return seed; }

    /// Plays as `skill` from now on (its turn rate replaces `turnRate`); Machine, the default, keeps
    /// the fields as they are.
    void SetSkill(PilotSkill skill);
    PilotSkill Skill() const { return skill; }

    // ---- what it did, for tests and the run's report ----

    /// Rounds the drawn gun fired while the autopilot played (seen from the gun's last shot time, after
    /// every update of the frame).
    int Shots() const { return shots; }
    /// Times the fire button went down (holds and taps).
    int FirePresses() const { return firePresses; }
    /// Taps on the reload button.
    int ReloadPresses() const { return reloadPresses; }
    /// Times an NPC other than the last target became the target.
    int TargetChanges() const { return targetChanges; }
    /// The NPC aimed at now, or null.
    kit::NpcBrain* Target() const;
    /// The aim point of this frame (world metres, offset not included) and whether it is the head.
    math::Vector3 AimPoint() const { return aimPoint; }
    bool IsAimingAtHead() const { return aimingAtHead; }
    /// True while the autopilot holds the fire button down.
    bool IsFireHeld() const { return fireDown; }
    /// Human skills: bursts begun, and how many of them were aimed at the head.
    int Bursts() const { return bursts; }
    int HeadBursts() const { return headBursts; }
    /// Human skills: the reaction drawn for the current target (game seconds), 0 without one.
    float Reaction() const { return reaction; }

    /// Touch pointer ids the autopilot presses with, apart from a mouse's 0.
    static constexpr int kFireFinger = 7;
    static constexpr int kReloadFinger = 8;

    int ExecutionOrder() const override { return -600; }

    /// Registers "Autopilot" with its tuning fields and `seed`.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Sight {
        bool visible = false;
        bool head = false;
        math::Vector3 point{0.0f};
    };
    /// One button of the Controls as the autopilot presses it.
    struct Finger {
        int id = 0;
        const char* child = "";
        void (mission::Controls::*down)() = nullptr;
        void (mission::Controls::*up)() = nullptr;
    };

    static const Finger& FireFinger();
    static const Finger& ReloadFinger();

    bool FindPlayer();
    void CheckSettings();
    Sight SightOf(kit::NpcBrain& npc) const;
    /// The first point of the NPC in sight, the head zones first when `headFirst`, else the body's.
    Sight SightOf(kit::NpcBrain& npc, bool headFirst) const;
    bool RayMeets(const math::Vector3& from, const math::Vector3& dir, float distance,
                  const kit::NpcBrain& npc) const;
    void ChooseTarget(bool force);
    void SetTarget(kit::NpcBrain* npc);
    void PlayMachine(kit::GunComponent* gun, float dt);
    void PlayHuman(kit::GunComponent* gun, float dt);
    void HumanFire(kit::GunComponent* gun, bool onTarget);
    void HumanReload(kit::GunComponent* gun, bool enemyInSight);
    /// Degrees of yaw and pitch from the view to the aim point with the offset.
    math::Vector2 AimDelta() const;
    void Turn(float dt);
    void DriveFire(kit::GunComponent* gun, bool onTarget);
    void DriveReload(kit::GunComponent* gun);
    void CountShots(kit::GunComponent* gun);

    /// Where a finger presses a button, or why it cannot: 1 pressed through the screen, 0 pressed by
    /// calling the Controls, -1 not pressable now.
    int PressMode(const Finger& f, math::Vector2& point) const;
    bool Press(const Finger& f);
    void Lift(const Finger& f);
    bool Tap(const Finger& f);
    void LiftAll();

    std::uint64_t seed = 1;
    engine::Random random{1};

    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<kit::InputLocks> locks;
    engine::Ref<kit::LookController> look;
    engine::Ref<mission::Controls> controls;
    engine::Ref<kit::NpcBrain> target;
    engine::Ref<kit::NpcBrain> lastTarget;
    engine::Ref<kit::GunComponent> watchedGun;
    /// The scene's NPC brains, searched again only when the hierarchy changed.
    engine::SceneSearch<kit::NpcBrain> brains;

    math::Vector3 aimPoint{0.0f};
    bool aimingAtHead = false;
    math::Vector2 jitter{0.0f, 0.0f};
    float nextJitterTime = 0.0f;
    float nextScanTime = 0.0f;
    float nextReloadTime = 0.0f;
    float nextTapTime = 0.0f;
    float watchedShotTime = 0.0f;

    bool fireDown = false;
    bool fireThroughScreen = false;
    std::int64_t fireDownFrame = 0;

    PilotSkill skill = PilotSkill::Machine;
    // Human skills: when the target was picked up and the reaction before the turn, the error
    // direction then, the burst under way or the pause after it, and the last time an enemy was seen.
    float acquiredAt = 0.0f;
    float reaction = 0.0f;
    math::Vector2 firstErrorDir{0.0f, 0.0f};
    bool aimHead = false;
    bool inBurst = false;
    float burstEndsAt = 0.0f;
    int burstTapsLeft = 0;
    float pauseEndsAt = 0.0f;
    float lastSeenEnemyAt = -1e9f;
    int bursts = 0;
    int headBursts = 0;

    int shots = 0;
    int firePresses = 0;
    int reloadPresses = 0;
    int targetChanges = 0;
};

}  // namespace app
